// The exported site checked against real clients: every page of a generated document of
// 2,000 writing spaces (with pictures, headings, text and basic links, "Links from" pages and
// entities) is validated by HTML Tidy, and the export directory is served over HTTP on
// 127.0.0.1 by Python's http.server, where every page and every HREF and SRC must answer 200.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export/export_list.h"
#include "export/html_export.h"
#include "store/document_generator.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

// posix_spawnp wants the child's environment as an argument, and POSIX leaves it to the program to
// declare environ. The declaration stands outside namespace qm so that it names the C library's
// variable.
extern char** environ;

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

// Climbs two levels from the test data directory: /r/tests/data gives /r, and so
// /r/resources/Template. A slash at the end of the macro's value would use up one of the two
// steps.
fs::path template_directory() {
  return fs::path(QM_TEST_DATA_DIR).parent_path().parent_path() / "resources" / "Template";
}

// The name is pasted into a shell command, so it must be a plain word. The shell's own command -v
// exits with 0 when it finds the tool.
bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Binary mode keeps the bytes as they are on disk, carriage returns included. A file that cannot
// be opened gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Collects standard output only and drops the exit status, so a command given here has to print
// whatever the caller must know.
std::string run_output(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A port that was free a moment ago.
uint16_t free_port() {
  const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  // The address was bound with port 0, which asks the kernel for an unused port; getsockname reads
  // back the one it chose. If either call fails the port stays 0, which the site test refuses.
  if (bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  // The port has to be released here, because the Python server binds it itself later.
  close(socket_fd);
  return port;
}

// GET of a path on 127.0.0.1: the status code, or -1 when there was no answer.
int http_get(uint16_t port, const std::string& path, std::string* body) {
  const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
  // Limits each wait in recv to ten seconds, so that a server which accepts the connection and
  // then says nothing cannot hang the test.
  timeval timeout{10, 0};
  setsockopt(socket_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(socket_fd);
    return -1;
  }
  // HTTP/1.0 without keep-alive makes the server close the connection after its answer. That close
  // is what ends the receive loop below, so no Content-Length has to be read.
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  for (std::size_t sent = 0; sent < request.size();) {
    // send may take just part of the request, so the loop goes on from the bytes already accepted.
    const ssize_t n = send(socket_fd, request.data() + sent, request.size() - sent, 0);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[16384];
  ssize_t n;
  while ((n = recv(socket_fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  close(socket_fd);
  if (answer.rfind("HTTP/", 0) != 0 || answer.find(' ') == std::string::npos) return -1;
  if (body != nullptr) {
    // The headers end at the first empty line; adding 4 steps over its two CR LF pairs.
    const std::size_t start = answer.find("\r\n\r\n");
    *body = start == std::string::npos ? std::string() : answer.substr(start + 4);
  }
  // In "HTTP/1.0 200 OK" the number starts after the first blank, and atoi stops at the next one,
  // giving 200.
  return std::atoi(answer.c_str() + answer.find(' ') + 1);
}

// Python's http.server over a directory, stopped when this goes.
class PageServer {
 public:
  PageServer(const fs::path& directory, uint16_t port) : port_(port) {
    const std::string port_text = std::to_string(port);
    const std::string directory_text = directory.string();
    // The vector holds bare pointers into port_text and directory_text, so both strings must live
    // until the spawn call has returned. The null pointer at the end marks the end of the list for
    // posix_spawnp.
    std::vector<const char*> arguments = {"python3", "-m",        "http.server", port_text.c_str(),
                                          "--bind",  "127.0.0.1", "--directory", directory_text.c_str(),
                                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // http.server logs its requests, which would bury the test's own output under thousands of
    // lines.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The cast is needed because the parameter is declared with pointers to non-const characters.
    // A failed start leaves -1 in pid_, which ready() and the destructor take as no child.
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char* const*>(arguments.data()), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~PageServer() {
    // The check matters beyond tidiness: kill with -1 would signal every process this user may
    // signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Waiting reaps the child, so no zombie stays behind and the server has ended before the
      // destructor returns.
      waitpid(pid_, nullptr, 0);
    }
  }
  // Waits up to ten seconds for the server to answer.
  bool ready() const {
    // While Python is still starting, connections are refused and http_get gives -1. Any positive
    // status counts as an answer, and a server that was never started fails at once without the
    // wait.
    for (int attempt = 0; pid_ > 0 && attempt < 100; ++attempt) {
      if (http_get(port_, "/", nullptr) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  uint16_t port_;
  pid_t pid_ = -1;
};

// Every HREF and SRC value of a page, in any letter case.
std::vector<std::string> references(const std::string& page) {
  // The search runs on a lower-case copy of the same length, so a position found there is valid in
  // page, from which the value is cut with its case kept. In <A HREF="/P2.htm" > the key is found
  // at 3, the value starts at 9 and ends before the quote at 16.
  std::string lower = page;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> found;
  for (const char* attribute : {"href=\"", "src=\""}) {
    const std::string key = attribute;
    for (std::size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
      const std::size_t start = at + key.size();
      const std::size_t end = page.find('"', start);
      if (end != std::string::npos) found.push_back(page.substr(start, end - start));
    }
  }
  return found;
}

// An 8-bit picture with a palette of 256 greys.
std::vector<uint8_t> paletted_bitmap(int width, int height) {
  // Rows of a BMP are padded to a multiple of four bytes: a width of 6 takes 8 bytes.
  const int row = (width + 3) / 4 * 4;
  // The pixels follow 14 bytes of file header, 40 of picture header and 256 palette entries of 4
  // bytes. A picture of 6 by 4 has 54 + 1024 + 32 = 1110 bytes.
  const auto size = static_cast<uint32_t>(54 + 1024 + row * height);
  std::vector<uint8_t> bytes(size, 0);
  // BMP numbers are stored with the low byte first, whatever the byte order of the machine.
  auto put32 = [&bytes](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54 + 1024);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 8;
  // A palette entry is blue, green, red and an unused byte, which stays 0. Equal values in the
  // first three make entry i the grey of level i.
  for (int i = 0; i < 256; ++i) bytes[54 + 4 * i] = bytes[55 + 4 * i] = bytes[56 + 4 * i] = static_cast<uint8_t>(i);
  for (std::size_t i = 54 + 1024; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return bytes;
}

// The same layout with 24 bits a pixel and no palette, so the pixels start at 54. A row of 5
// pixels has 15 bytes, padded to 16; with three rows the file has 54 + 48 = 102 bytes.
std::vector<uint8_t> true_colour_bitmap(int width, int height) {
  const int row = (width * 3 + 3) / 4 * 4;
  const auto size = static_cast<uint32_t>(54 + row * height);
  std::vector<uint8_t> bytes(size, 0);
  auto put32 = [&bytes](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  for (std::size_t i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  return bytes;
}

// The generated document with every feature the export has: pictures of both kinds, headings
// of three sizes, bold, italic and underline, entities, basic and text links, and overlapping
// text links that make "Links from" pages.
void add_features(Document& document, RecordingServices& services) {
  SpaceStore& spaces = document.spaces;
  const int16_t count = spaces.count();
  // Index 0 is the top space, which is left as it is.
  for (int16_t i = 1; i < count; ++i) {
    TextPaneState pane;
    // A failed ASSERT here returns from this function alone, so the caller has to ask
    // HasFatalFailure before it goes on.
    ASSERT_TRUE(show_in_text_window(document.pool, spaces.record_at(i), document.text_defaults(), pane, services));
    pane.editing = true;
    const int32_t old_length = pane.length();
    if (old_length == 0) continue;
    std::string text(pane.text.begin(), pane.text.end() - 1);
    if (i % 5 == 0) {
      // A closing heading and a smaller one under it, with an ampersand.
      text += "\rThe End & After\rA Smaller Heading\rLast words, bold and underlined.";
      // The styles begin with the number of runs in two bytes, high byte first; the runs follow
      // it. Four runs added to three leave the bytes 0 and 7.
      const uint16_t runs = static_cast<uint16_t>((pane.styles[0] << 8) | pane.styles[1]);
      const int16_t standard = document.options.text_font_size;
      const std::vector<std::pair<int32_t, std::pair<int16_t, uint8_t>>> added = {
          {old_length + 1, {static_cast<int16_t>(standard * 2), 0}},
          {old_length + 17, {static_cast<int16_t>(standard + 4), kFaceItalic}},
          {old_length + 35, {standard, kFaceBold}},
          {old_length + 50, {standard, kFaceUnderline}}};
      // Room for the new runs has to exist before write_style_run fills places runs to runs + 3.
      // Their starts are counted from the added text: + 1 is after the first return, + 17 after
      // the 15 characters of the first heading and its return, + 35 after the 17 of the second and
      // its return, and + 50 lies within the last line. A change to that text means counting them
      // again.
      pane.styles.resize(pane.styles.size() + added.size() * kStyleRunSize);
      pane.styles[0] = static_cast<uint8_t>((runs + added.size()) >> 8);
      pane.styles[1] = static_cast<uint8_t>(runs + added.size());
      for (std::size_t k = 0; k < added.size(); ++k) {
        // Starting from the document's default run leaves position, size and face as the only
        // things that differ from plain text.
        StyleRun run = default_style_run(document.text_defaults());
        run.first_character = static_cast<uint32_t>(added[k].first);
        run.size = added[k].second.first;
        run.face = added[k].second.second;
        write_style_run(pane.styles, static_cast<int>(runs + k), run);
      }
    }
    pane.set_text(text);
    if (i % 7 == 0) {
      // Pictures stand on blanks of the text, in anchor order.
      int16_t anchor = -1;
      // The search for the second blank starts one past the first anchor, so the anchors rise
      // strictly. A text with a single blank gets one picture, a text with none gets no picture.
      for (int picture = 0; picture < 2; ++picture) {
        const std::size_t blank = text.find(' ', static_cast<std::size_t>(anchor + 1));
        if (blank == std::string::npos) break;
        anchor = static_cast<int16_t>(blank);
        PictureEntry entry;
        entry.anchor = anchor;
        entry.display = {0, 0, 40, 30};
        // Sizes change with the index, 6 to 10 pixels wide or 3 to 6 high, so rows with and
        // without padding both occur among the paletted pictures.
        std::vector<uint8_t> data = picture == 0 ? paletted_bitmap(6 + i % 5, 4) : true_colour_bitmap(5, 3 + i % 4);
        // The size must be taken before data is moved from. Both vectors are then extended
        // together, so that entry k and data k belong to the same picture.
        entry.data_size = static_cast<uint32_t>(data.size());
        pane.pictures.push_back(entry);
        pane.picture_data.push_back(std::move(data));
      }
    }
    // The pane must be stored before the links are made, since make_link is handed the document
    // and not the pane.
    ASSERT_TRUE(store_from_text_window(document.pool, spaces, i, pane, document.now(), services));
    // More than 8 characters of original text are needed for the ranges 2 to 6 and 4 to 8, which
    // overlap from 4 to 6.
    if (i % 11 == 0 && old_length > 8) {
      // The remainder plus 1 lies between 1 and count - 1, so the top space is never a
      // destination. With a count of 2000 and i = 11, the two links go to 408 and 584.
      const auto destination = static_cast<int16_t>(1 + (i * 37) % (count - 1));
      ASSERT_TRUE(make_link(document, i, destination, "Both", "", 2, 6, 0, std::nullopt));
      ASSERT_TRUE(
          make_link(document, i, static_cast<int16_t>(1 + (i * 53) % (count - 1)), "Both", "", 4, 8, 0, std::nullopt));
    }
  }
}

TEST(HtmlSite, DefaultTemplatesUseOnlyKnownTags) {
  for (const char* name : {"basic.htm", "templ.htm"}) {
    const fs::path path = template_directory() / name;
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string bytes = read_file(path);
    // List titles go out as Mac Roman bytes, and Tidy is told -mac further down, so the templates
    // have to declare the same character set.
    EXPECT_NE(bytes.find("<meta charset=\"macintosh\">"), std::string::npos) << name;
    const Template parsed(bytes);
    int sections = 0;
    for (const TemplateChunk& chunk : parsed.chunks()) {
      // A misspelt or unclosed tag becomes a Copied chunk, which would stand as raw text in each
      // page made from the template.
      EXPECT_NE(chunk.kind, TemplateChunk::Kind::Copied) << name << ": " << parsed.text_of(chunk);
      if (chunk.kind != TemplateChunk::Kind::Keyword) continue;
      // The running count rises at an if and falls at an endif. Staying at 0 or above shows that
      // no endif comes before its if, and ending at 0 that none is left open.
      if (chunk.keyword == TemplateKeyword::If) ++sections;
      if (chunk.keyword == TemplateKeyword::Endif) --sections;
      EXPECT_GE(sections, 0) << name;
    }
    EXPECT_EQ(sections, 0) << name << ": every if has its endif";
  }
}

TEST(HtmlSite, EveryPageIsValidAndEveryLinkAnswers) {
  if (!have_tool("tidy")) GTEST_SKIP() << "HTML Tidy is not installed (Debian package tidy): the site is not checked";
  if (!have_tool("python3")) GTEST_SKIP() << "python3 is not installed: the site cannot be served and crawled";

  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  GeneratorSettings settings;
  settings.spaces = 2000;
  settings.links = 4000;
  settings.keywords = 40;
  settings.text_bytes = 1'000'000;
  settings.seed = 11;
  ASSERT_TRUE(generate_document(document, settings));
  services.clock = kGeneratorClock + 3 * 86400;
  add_features(document, services);
  // Without this the test would go on with a document that add_features left half done.
  if (HasFatalFailure()) return;
  const std::vector<int16_t> list = *build_export_list(document, kScopeEntireDocument, -1, "");

  std::string pattern = (fs::temp_directory_path() / "html_site_XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs a writable string, and pattern
  // holds the real name afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path site = pattern;
  // Removes the site on every way out of the test, a failed ASSERT included.
  struct Cleanup {
    fs::path path;
    ~Cleanup() { fs::remove_all(path); }
  } cleanup{site};
  // The port is chosen before the export because the second export writes it into its links.
  const uint16_t port = free_port();
  ASSERT_NE(port, 0);

  // Served from the root with an empty URL: the full template, standard paragraphs, GIF.
  ExportOptions full = ExportOptions::html_defaults();
  full.template_path = (template_directory() / "templ.htm").string();
  ASSERT_EQ(export_html(document, full, list, site.string()), HtmlExportResult::Written);
  // Below "b" with a full URL: the basic template, poetry, JPG, no entities.
  ExportOptions basic = ExportOptions::html_defaults();
  basic.template_path = (template_directory() / "basic.htm").string();
  // The URL ends in /b because this export goes into the b directory of the served root; the two
  // have to agree for its links to answer.
  basic.url = "http://127.0.0.1:" + std::to_string(port) + "/b";
  basic.paragraphs = 1;
  basic.special_chars = 0;
  basic.image_format = kImageJpg;
  basic.image_extension = "jpg";
  fs::create_directory(site / "b");
  ASSERT_EQ(export_html(document, basic, list, (site / "b").string()), HtmlExportResult::Written);
  EXPECT_EQ(services.alert_dump(), "");

  std::vector<std::string> pages;
  int links_pages = 0;
  int pictures = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site)) {
    if (!entry.is_regular_file()) continue;
    // The path below the site with a slash in front is also the path to request: b/x.htm becomes
    // /b/x.htm.
    const std::string relative = "/" + fs::relative(entry.path(), site).string();
    if (entry.path().extension() == ".htm") {
      pages.push_back(relative);
      // Links pages are told apart by their opening bytes alone. If the exporter's opening
      // changes, links_pages drops to 0 and the two checks on it below fail.
      if (read_file(entry.path()).rfind("<html><head><Title>Links from ", 0) == 0) ++links_pages;
    } else {
      ++pictures;
    }
  }
  // Of the indices 1 to 1999, 181 divide by 11 and get overlapping links if their text is long
  // enough; 100 for each export leaves room for short texts.
  EXPECT_GE(links_pages, 2 * 100) << "overlapping text links make Links from pages";
  // Each export writes one page for each space except the top one, 1999 for 2000 spaces, and the
  // links pages come on top.
  EXPECT_EQ(static_cast<int>(pages.size()), 2 * (settings.spaces - 1) + links_pages);
  // 285 of the indices divide by 7, so add_features places at most 570 pictures; 400 for each
  // export allows for texts with no blanks.
  EXPECT_GE(pictures, 2 * 400);

  // Tidy: exit status 2 means errors (warnings give 1).
  const std::string invalid =
      run_output("cd '" + site.string() +
                 "' && find . -name '*.htm' -print0 | xargs -0 -n 64 -P 8 sh -c "
                 "'for f; do tidy -q -e -mac \"$f\" >/dev/null 2>&1; [ $? -ge 2 ] && echo \"$f\"; done; exit 0' sh");
  // The command prints just the names of pages with errors, so an empty result is a pass. The lone
  // sh at its end becomes $0 of the inline script; without it the first page of each batch would
  // be taken for that and skipped.
  if (!invalid.empty()) {
    const std::string first = invalid.substr(0, invalid.find('\n'));
    ADD_FAILURE() << "pages with errors:\n"
                  << invalid.substr(0, 2000) << "\ntidy on " << first << ":\n"
                  << run_output("cd '" + site.string() + "' && tidy -q -e -mac '" + first + "' 2>&1 | head -n 20");
  }

  // Declared after cleanup, so it is destroyed first: the server stops before its directory is
  // removed.
  PageServer server(site, port);
  ASSERT_TRUE(server.ready()) << "python3 -m http.server did not answer on port " << port;
  const std::string host = "http://127.0.0.1:" + std::to_string(port);
  std::set<std::string> fetched;
  std::vector<std::string> failures;
  // Starting from all pages on disk, not from one entry page, also checks pages that no link
  // reaches.
  std::vector<std::string> pending(pages.begin(), pages.end());
  while (!pending.empty()) {
    std::string url = pending.back();
    pending.pop_back();
    // Full URLs of this server are cut down to their path before the lookup, so a page reached in
    // both forms is fetched once.
    if (url.rfind(host, 0) == 0) url = url.substr(host.size());
    // Pages link to each other in circles; skipping addresses already seen is what lets the loop
    // end.
    if (!fetched.insert(url).second) continue;
    // A relative link or one to another host ends up here as a failure, since both exports are
    // expected to write links from the root or with the full URL.
    if (url.empty() || url.front() != '/') {
      failures.push_back(url + ": not a link within the site");
      continue;
    }
    std::string body;
    const int status = http_get(port, url, &body);
    if (status != 200) {
      failures.push_back(url + ": " + std::to_string(status));
      continue;
    }
    if (url.size() > 4 && url.compare(url.size() - 4, 4, ".htm") == 0) {
      for (std::string& reference : references(body)) pending.push_back(std::move(reference));
    }
  }
  // More addresses than the pages and half the pictures shows that the crawl really followed the
  // picture references.
  EXPECT_GT(fetched.size(), pages.size() + static_cast<std::size_t>(pictures) / 2);
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << fetched.size() << " failed, among them:\n"
                                << [&failures] {
                                     std::string text;
                                     for (std::size_t i = 0; i < failures.size() && i < 20; ++i)
                                       text += failures[i] + "\n";
                                     return text;
                                   }();
}

}  // namespace
}  // namespace qm
