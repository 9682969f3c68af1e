/*
 * Builds one string from a document by walking its spaces, then its links, then its keywords, each
 * in index order. Links and keywords refer to spaces by identity, and the identities are turned
 * into indexes here, so documents whose identities differ can still give equal dumps when their
 * structure agrees.
 */
#include "support/document_dump.h"

#include "store/text_storage.h"

namespace qm::testing {

std::string document_dump(const Document& document) {
  const SpaceStore& spaces = document.spaces;
  std::string out = "title ";
  out += spaces.document_title() + "\n";
  for (int16_t i = 0; i < spaces.count(); ++i) {
    const WritingSpace& record = spaces.record_at(i);
    std::optional<std::vector<uint8_t>> text = plain_text(document.pool, record);
    // The last byte of the stored text is left off, so a text that is present must hold at least
    // one byte. A record without text gives an empty field.
    out += std::to_string(i) + " in " + std::to_string(spaces.node_at(i).parent) + " " + spaces.title_of(i) + " @" +
           std::to_string(record.map_x) + "," + std::to_string(record.map_y) + ": " +
           (text ? std::string(text->begin(), text->end() - 1) : std::string()) + "\n";
  }
  for (int16_t i = 0; i < document.links.count(); ++i) {
    LinkRecord record;
    std::string path;
    std::string guard;
    document.links.read(i, &record, &path, &guard);
    out += "link ";
    out += std::to_string(spaces.index_of(record.source())) + " [" + std::to_string(record.anchor_start) +
           "+" + std::to_string(record.anchor_length) + "] -> " + std::to_string(spaces.index_of(record.destination())) +
           " " + path + "|" + guard + "\n";
  }
  for (int16_t k = 0; k < document.keywords.count(); ++k) {
    out += "keyword ";
    out += document.keywords.keyword(k)->name + ":";
    for (const SpaceIdentity& space : document.keywords.assignments(k)) {
      out += ' ';
      out += std::to_string(spaces.index_of(space));
    }
    out += "\n";
  }
  return out;
}

}  // namespace qm::testing
