// The link table: every link of a document in link order, the order in which link following
// takes the first that qualifies. The entries sit back to back in one block laid out exactly
// as the file's link section, so that saving writes the block as it is.
//
// Invariants (the four small tables and the id index are derived from the block):
//  - block_ holds count() whole entries back to back and nothing else: a path name part
//    (length byte, characters, a pad byte when the length is even, written as 0), the record
//    big-endian, a guard part shaped like the name part;
//  - offsets_[i] is entry i's offset, increasing, offsets_[0] == 0;
//  - sources_[i], destinations_[i] and hashes_[i] are entry i's source id, destination id and
//    path hash; all four tables have count() elements;
//  - when index_stale_ is false, by_source_, by_destination_ and by_hash_ map every source
//    id, destination id and path hash to the indexes of the links that carry it, in link
//    order. Append keeps them; every other change marks them stale and the next lookup
//    rebuilds them in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/counted_string.h"
#include "store/space_identity.h"
#include "store/store_context.h"

namespace qm {

inline constexpr std::size_t kLinkRecordSize = 60;
// The longest path name and guard field that a link keeps; longer ones are cut, so that every
// link the table holds can be saved and loaded again.
inline constexpr std::size_t kMaxPathName = 63;
inline constexpr std::size_t kMaxGuardField = 195;
inline constexpr int kMaxLinks = kMaxRecords;

enum class LinkKind { Text, Picture, Basic };

// The link browser's mark of a kind: 'T', 'G' or ' '.
char link_kind_mark(LinkKind kind);

// The rectangle of a picture link relative to the top-left corner of the picture at the
// anchor. All -1 when the link is not a picture link (top is the field that is tested).
struct HotRect {
  int16_t left = -1;
  int16_t top = -1;
  int16_t right = -1;
  int16_t bottom = -1;
  bool operator==(const HotRect&) const = default;
};

// The 60-byte link record, fields in record order, host order in memory.
struct LinkRecord {
  uint32_t link_id = 0;  // creation time; not unique, never used for lookup
  Creator creator;
  uint32_t source_id = 0;
  Creator source_creator;
  int16_t anchor_start = -1;  // first anchored character of the source text; -1 no text anchor
  int16_t anchor_length = 0;
  uint32_t destination_id = 0;
  Creator destination_creator;
  int16_t arrival = 0;  // character brought into view on arrival; 0 or less: the top
  int16_t reserved42 = 0;
  uint32_t reserved44 = 0;
  HotRect hot;
  std::array<uint8_t, 4> reserved56{};  // carried as raw bytes, never swapped

  SpaceIdentity source() const { return {source_id, source_creator}; }
  SpaceIdentity destination() const { return {destination_id, destination_creator}; }
  // Text when anchored in the text, else picture when the hot rectangle's top is not -1.
  LinkKind kind() const;

  // Writes the record big-endian into 60 bytes; decode reads them back.
  void encode(uint8_t* out) const;
  static LinkRecord decode(const uint8_t* in);

  bool operator==(const LinkRecord&) const = default;
};

enum class LinkReadStatus { Done = 0, BadPathName = 1, BadGuardField = 2, NoBlock = 3 };

class LinkTable {
 public:
  explicit LinkTable(StoreContext& context);

  int16_t count() const { return static_cast<int16_t>(offsets_.size()); }

  // Reads link `index`; each output may be null. Path and guard come in the stored character
  // set. BadPathName when the name's length byte exceeds 64, BadGuardField when the guard's
  // exceeds 196 (possible only for entries adopted from a file), NoBlock when there is no such
  // link. The outputs are untouched unless the status is Done.
  LinkReadStatus read(int16_t index, LinkRecord* record, std::string* path, std::string* guard) const;
  // read, showing BadPathName and BadGuardField as the "read link information" alert.
  LinkReadStatus read_checked(int16_t index, LinkRecord* record, std::string* path, std::string* guard) const;
  // True when every link reads Done; shows nothing.
  bool check_all() const;

  // Adds a link at the end. Path and guard are stored-set C strings: they end at a NUL and
  // are cut to kMaxPathName and kMaxGuardField characters. False when a table could not grow
  // ("Create link", "Out of memory (1)." .. "(5).") or the table already holds kMaxLinks links
  // (an Advice alert); the table is then exactly as before.
  bool append(const LinkRecord& record, std::string_view guard, std::string_view path);
  // Rewrites link `index` in place with new record, guard and path (cut as for append); a
  // replaced last link stays last. False, with nothing changed and nothing shown, for an index
  // outside the table or when the block could not grow; the caller reports the latter.
  bool replace(int16_t index, const LinkRecord& record, std::string_view guard, std::string_view path);
  // Overwrites the record of link `index`, keeping its path and guard. False for a bad index.
  bool write_record(int16_t index, const LinkRecord& record);
  // Deletes link `index`; later links move down one place. False for a bad index.
  bool remove(int16_t index);
  // Deletes every listed link in one pass (order and repeats do not matter; indexes outside
  // the table are ignored), as if deleted one by one from the last to the first.
  void remove_many(std::vector<int16_t> indexes);
  // Exchanges the places of links a and b: each takes the other's record, path and guard.
  // False for a bad index; nothing happens when a == b.
  bool swap(int16_t a, int16_t b);

  // Counts of the links whose source (destination) is the space; text_links_from counts the
  // outgoing links anchored in the text (anchor start 0 or more).
  int links_from(const SpaceIdentity& space) const;
  int text_links_from(const SpaceIdentity& space) const;
  int links_to(const SpaceIdentity& space) const;
  // The indexes of the links leaving, reaching, or leaving or reaching the space, in link order.
  std::vector<int16_t> indexes_from(const SpaceIdentity& space) const;
  std::vector<int16_t> indexes_to(const SpaceIdentity& space) const;
  std::vector<int16_t> indexes_touching(const SpaceIdentity& space) const;
  // True when link `index` leaves a space with this id (the creator is not compared); false
  // for a bad index.
  bool source_is(int16_t index, uint32_t id) const;

  // The links of a path, in link order: their path hash equals the name's and their name equals
  // it ignoring ASCII letter case (so "Walk" and "walk", hashing differently, are two paths).
  std::vector<int16_t> links_of_path(std::string_view name) const;
  // Gives every link of the old path the new name (cut as for append), keeping records and
  // guards. Returns how many links were renamed, or -1, with nothing changed, when the block
  // could not grow.
  int rename_path(std::string_view old_name, std::string_view new_name);

  // The path hash of a stored-set name, characters taken as signed bytes: "AB" gives 0x4142.
  static uint32_t path_hash(std::string_view name);

  // The link section as the file holds it: exactly count() entries, block().size() bytes.
  const std::vector<uint8_t>& block() const { return block_; }
  uint32_t block_size() const { return static_cast<uint32_t>(block_.size()); }

  // Empties the table (closing a document, or before loading one). Neither clear nor adopt
  // sets the changed flag; both tell the observers that the links changed.
  void clear();
  // Takes a link section read from a file and keeps its first entries, at most `count`, that
  // lie whole inside the bytes; whatever follows them is dropped. Lengths are not checked
  // against the limits here (read reports them). Returns how many entries were kept.
  int16_t adopt(std::vector<uint8_t> block, int16_t count);
  // The same in two steps: prepare touches nothing but its arguments (a load runs it on
  // another thread while the spaces are read), adopt then takes what it made.
  struct Prepared {
    std::vector<uint8_t> block;
    std::vector<uint32_t> offsets, sources, destinations, hashes;
  };
  static Prepared prepare(std::vector<uint8_t> block, int16_t count);
  int16_t adopt(Prepared prepared);

  // One line per link: index, path, guard, source, destination, anchor, arrival.
  std::string dump() const;

 private:
  std::size_t entry_size(int16_t index) const;
  std::size_t record_offset(int16_t index) const;
  bool valid(int16_t index) const { return index >= 0 && index < count(); }
  SpaceIdentity identity_at(std::size_t record_at, std::size_t id_field) const;
  std::vector<int16_t> matching(const std::unordered_map<uint32_t, std::vector<int16_t>>& by_id,
                                const SpaceIdentity& space, std::size_t id_field) const;
  void reset();
  void ensure_index() const;
  void changed();

  StoreContext& context_;
  std::vector<uint8_t> block_;
  std::vector<uint32_t> offsets_;
  std::vector<uint32_t> sources_;
  std::vector<uint32_t> destinations_;
  std::vector<uint32_t> hashes_;
  mutable bool index_stale_ = false;
  mutable std::unordered_map<uint32_t, std::vector<int16_t>> by_source_;
  mutable std::unordered_map<uint32_t, std::vector<int16_t>> by_destination_;
  mutable std::unordered_map<uint32_t, std::vector<int16_t>> by_hash_;
};

}  // namespace qm
