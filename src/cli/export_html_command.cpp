// qmw export html. The export runs on the document's HTML record as its options file left it;
// each option given changes that record for this run only, the way the HTML options dialog
// would (the URL trimmed, the image extension following the format).
#include "cli/export_html_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/export_command.h"
#include "export/export_list.h"
#include "export/html_export.h"

namespace qm {

int run_export_html(const ExportHtmlSettings& settings) {
  CommandSession session(stderr);
  if (!session.open_for_reading(settings.file).loaded) return kExitFailure;
  Document& document = session.document;

  // A copy: the options below change this run and leave the document's own record as loaded.
  ExportOptions options = document.html_export;
  // A relative template path is resolved against the working directory here; if that fails, the
  // path goes on as typed.
  if (settings.template_path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*settings.template_path, error);
    options.template_path = error ? *settings.template_path : absolute.string();
  }
  if (settings.url) options.url = *settings.url;
  // These flags work in one direction. Without --no-text-links the document's value stands, so a
  // record with text_links 0 keeps 0, and no option here turns it back on.
  if (settings.no_text_links) options.text_links = 0;
  if (settings.no_basic_links) options.basic_links = 0;
  if (settings.no_child_links) options.outline_links = 0;
  if (settings.poetry) options.paragraphs = 1;
  if (settings.no_headings) options.headings = 0;
  if (settings.no_entities) options.special_chars = 0;
  if (settings.no_images) options.no_images = 1;
  // The parser lets only bmp, gif and jpg through, so the last branch means gif; any other name
  // from a direct caller would end there too.
  if (settings.image_format) {
    options.image_format = *settings.image_format == "bmp"   ? kImageBmp
                           : *settings.image_format == "jpg" ? kImageJpg
                                                             : kImageGif;
  }
  // Both records start equal, and accept_html_options runs only when the URL or the image format
  // was given, the two settings that need the dialog's adjustments. Otherwise the record goes to
  // the export with just the flags applied.
  ExportOptions record = options;
  if (settings.url || settings.image_format) accept_html_options(record, options);

  // Counted after the load, so alerts from opening the document do not affect the status. With 2
  // alerts here and 3 at the end the run returns kExitAlerts; with 2 at both points it returns
  // kExitDone.
  const std::size_t alerts_before = session.services.alerts.size();
  const std::optional<std::vector<int16_t>> list =
      build_export_list(document, export_scope(settings.scope), static_cast<int16_t>(settings.space),
                        display_argument(settings.path, "the path name"));
  // Without a list the run ends before the output directory is made.
  if (!list) return kExitFailure;

  // The error_code form does not throw, and a directory that exists already is no error. The
  // status comes from the result of export_html, not from this code.
  std::error_code error;
  std::filesystem::create_directories(settings.out_dir, error);
  const HtmlExportResult result = export_html(document, record, *list, settings.out_dir);
  if (result != HtmlExportResult::Written) return kExitFailure;
  return session.services.alerts.size() == alerts_before ? kExitDone : kExitAlerts;
}

// The options write into settings during the parse, after this function has returned. The
// callback's copy of the shared pointer keeps them alive; status is held by reference and must
// outlive the parse.
void register_export_html_command(CLI::App& app, int& status) {
  auto settings = std::make_shared<ExportHtmlSettings>();
  CLI::App* html = export_command(app)->add_subcommand(
      "html", "Export a document as a tree of HTML pages made from a template, with its pictures");
  html->add_option("FILE", settings->file, "The document file")->required();
  html->add_option("OUTDIR", settings->out_dir, "The directory the pages are written below")->required();
  // IsMember refuses other names during the parse, so the fallback of export_scope to the whole
  // document is reached from here only by "document".
  html->add_option("--scope", settings->scope,
                   "Which writing spaces: the whole document, one space, a space "
                   "and the spaces within it, or the spaces along a path")
      ->check(CLI::IsMember({"document", "space", "within", "path"}))
      ->capture_default_str();
  html->add_option("--space", settings->space, "The writing space (record index) of the scopes space and within");
  html->add_option("--path", settings->path, "The path of the scope path; (---) for the unnamed path");
  // The template, the URL and the image format are optionals: one not given stays empty, and
  // run_export_html then keeps the document's setting.
  html->add_option("--template", settings->template_path, "The template file (default: the document's setting)");
  html->add_option("--url", settings->url, "The URL of the web site; empty: links start with /");
  html->add_flag("--no-text-links", settings->no_text_links, "Leave the links of text spans out");
  html->add_flag("--no-basic-links", settings->no_basic_links, "Leave the lists of basic links out");
  html->add_flag("--no-child-links", settings->no_child_links, "Leave the lists of contained spaces out");
  html->add_flag("--poetry", settings->poetry, "Keep every line: a line break at each carriage return");
  html->add_flag("--no-headings", settings->no_headings, "Do not make headings of larger text");
  html->add_flag("--no-entities", settings->no_entities, "Write special characters as stored, without entities");
  html->add_option("--image-format", settings->image_format, "The format of the pictures")
      ->check(CLI::IsMember({"bmp", "gif", "jpg"}));
  html->add_flag("--no-images", settings->no_images, "Name the pictures in the pages but write no picture files");
  html->callback([settings, &status] { status = run_export_html(*settings); });
}

}  // namespace qm
