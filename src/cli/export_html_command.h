// qmw export html: a document exported as a tree of HTML pages, with the document's own HTML
// settings from its options file unless the options given change them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace qm {

struct ExportHtmlSettings {
  std::string file;                          // the document
  std::string out_dir;                       // the export root; made when it does not exist
  std::string scope = "document";            // document, space, within or path
  int space = -1;                            // the writing space of the scopes space and within
  std::string path;                          // the path of the scope path, as typed (UTF-8)
  std::optional<std::string> template_path;  // a file; relative to the working directory
  std::optional<std::string> url;
  bool no_text_links = false;
  bool no_basic_links = false;
  bool no_child_links = false;
  bool poetry = false;
  bool no_headings = false;
  bool no_entities = false;
  std::optional<std::string> image_format;  // bmp, gif or jpg
  bool no_images = false;
};

// Adds "html" below the command "export" (made when another command has not made it yet).
// Its callback runs the export during the parse and leaves the exit status in status.
void register_export_html_command(CLI::App& app, int& status);

// Opens the document and exports it. Alerts go to stderr as "LEVEL: TITLE: TEXT". 0 when the
// export was written without an alert, 1 when it was written with alerts, 2 when the document
// could not be opened or the export stopped.
int run_export_html(const ExportHtmlSettings& settings);

}  // namespace qm
