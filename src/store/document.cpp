/*
 * Sets up a document's parts and returns them to a known state. Construction only makes the
 * start-up pool; make_new builds on clear to produce a document holding just its root space.
 */
#include "store/document.h"

namespace qm {

Document::Document(Services& services, Preferences& preferences)
    : context(services),
      preferences(preferences),
      spaces(context),
      links(context),
      keywords(context),
      options(DocumentOptions::defaults(preferences, {})) {
  pool.make(kStartupPoolBytes);
}

std::string Document::creator() const { return preferences.creator.str(); }

Justification Document::default_justification() const { return options.text_justify; }

TextDefaults Document::text_defaults() const {
  return {options.fonts.number_of(options.text_font_face), options.text_font_size};
}

// Leaves the pool, options and export settings alone; make_new replaces the first two itself.
void Document::clear() {
  spaces.clear();
  links.clear();
  keywords.clear();
  header = DocumentHeader::empty();
  tunnel.reset();
  path.clear();
}

void Document::make_new() {
  clear();
  // Follows clear so that no space record still names a block of the old pool.
  pool.destroy();
  pool.make(kDocumentPoolBytes);
  header = DocumentHeader::new_document();
  options = DocumentOptions::defaults(preferences, context.services.installed_font_families());
  options.title = "Untitled";
  spaces.set_document_title("Untitled");
  TreeNode node = spaces.make_node();
  node.parent = 0;  // the root is its own parent
  WritingSpace root = spaces.make_space_record("Untitled", creator(), now(), default_justification());
  spaces.add_space(node, root);
  // Comes last, wiping any change flagged while the root was built.
  context.notifier.clear_changed();
}

}  // namespace qm
