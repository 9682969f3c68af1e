// One open document: the pool, the writing spaces and their tree, the link and keyword
// tables, the header, the options and HTML export settings, and the tunnel's stored
// incomplete link. Every change of the document goes through the operations of these parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/document_header.h"
#include "store/document_options.h"
#include "store/export_options.h"
#include "store/keywords.h"
#include "store/links.h"
#include "store/memory_pool.h"
#include "store/preferences.h"
#include "store/spaces.h"
#include "store/store_context.h"
#include "store/text_storage.h"

namespace qm {

// The tunnel tool's incomplete link: a source space and the anchor the view handed over.
struct StoredLink {
  SpaceIdentity source;
  uint32_t anchor = 0;
};

// The pool sizes: at start-up, and when a document is opened.
inline constexpr uint32_t kStartupPoolBytes = 1048576;
inline constexpr uint32_t kDocumentPoolBytes = 32768;

class Document {
 public:
  // The document keeps a reference to the preferences, which outlive it and which loading
  // reads again.
  Document(Services& services, Preferences& preferences);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // A new untitled document: options from their defaults, a remade pool and one space, the
  // root "Untitled", its own parent. The changed flag is clear.
  void make_new();
  // Frees every table and empties the header; the pool's blocks go when it is made again.
  void clear();

  Services& services() { return context.services; }
  bool changed() const { return context.notifier.changed(); }
  // The creator name stamped on new spaces and links (preference CREATOR).
  std::string creator() const;
  Justification default_justification() const;
  TextDefaults text_defaults() const;
  uint32_t now() { return context.services.now(); }

  StoreContext context;
  Preferences& preferences;
  MemoryPool pool;
  SpaceStore spaces;
  LinkTable links;
  KeywordTable keywords;
  DocumentHeader header = DocumentHeader::new_document();
  DocumentOptions options;
  ExportOptions html_export = ExportOptions::html_defaults();
  ExportOptions text_export = ExportOptions::text_defaults();
  std::optional<StoredLink> tunnel;
  std::string path;  // the document file, empty for a new document
};

}  // namespace qm
