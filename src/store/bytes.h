// Byte order helpers for everything that goes to disk or the clipboard. Records are converted
// field by field through these, never written with memcpy of a struct. ByteReader owns an
// offset into borrowed bytes; every read checks that the bytes are there and fails softly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm {

inline uint16_t load_u16_be(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t load_u32_be(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
inline int16_t load_s16_be(const uint8_t* p) { return static_cast<int16_t>(load_u16_be(p)); }
inline int32_t load_s32_be(const uint8_t* p) { return static_cast<int32_t>(load_u32_be(p)); }
inline uint16_t load_u16_le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t load_u32_le(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline int32_t load_s32_le(const uint8_t* p) { return static_cast<int32_t>(load_u32_le(p)); }

inline void store_u16_be(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void store_u32_be(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void store_s16_be(uint8_t* p, int16_t v) { store_u16_be(p, static_cast<uint16_t>(v)); }
inline void store_s32_be(uint8_t* p, int32_t v) { store_u32_be(p, static_cast<uint32_t>(v)); }
inline void store_u16_le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store_u32_le(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Overflow-checked offset arithmetic: false when a + b does not fit.
inline bool checked_add(uint64_t a, uint64_t b, uint64_t limit, uint64_t& out) {
  if (a > limit || b > limit - a) return false;
  out = a + b;
  return true;
}
// The same for products: false when a * b passes limit.
inline bool checked_multiply(uint64_t a, uint64_t b, uint64_t limit, uint64_t& out) {
  if (a != 0 && b > limit / a) return false;
  out = a * b;
  return true;
}

// Fields of a fixed-size record: the field's place is checked against the record's size when
// compiled, so a decoder given a record of N bytes cannot read past them.
template <std::size_t N>
using RecordBytes = std::span<const uint8_t, N>;

enum class ByteOrder { Big, Little };

template <typename T, std::size_t At, ByteOrder Order, std::size_t N>
T load_at(RecordBytes<N> record) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "fields are of 1, 2 or 4 bytes");
  static_assert(At + sizeof(T) <= N, "the field lies outside its record");
  const uint8_t* p = record.data() + At;
  constexpr bool big = Order == ByteOrder::Big;
  if constexpr (sizeof(T) == 1) {
    return static_cast<T>(p[0]);
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(big ? load_u16_be(p) : load_u16_le(p));
  } else {
    return static_cast<T>(big ? load_u32_be(p) : load_u32_le(p));
  }
}
template <typename T, std::size_t At, std::size_t N>
T load_be_at(RecordBytes<N> record) {
  return load_at<T, At, ByteOrder::Big>(record);
}
template <typename T, std::size_t At, std::size_t N>
T load_le_at(RecordBytes<N> record) {
  return load_at<T, At, ByteOrder::Little>(record);
}

// Bytes [At, At + Count) of a record, checked when compiled.
template <std::size_t At, std::size_t Count, std::size_t N>
RecordBytes<Count> bytes_at(RecordBytes<N> record) {
  static_assert(At + Count <= N, "the field lies outside its record");
  return record.template subspan<At, Count>();
}

// Copies the record's bytes [At, At + M) into a field of M bytes, checked when compiled.
template <std::size_t At, std::size_t M, std::size_t N>
void copy_bytes_at(RecordBytes<N> record, std::array<uint8_t, M>& out) {
  const RecordBytes<M> field = bytes_at<At, M>(record);
  std::memcpy(out.data(), field.data(), M);
}

// Reads values from borrowed bytes, big-endian unless the name says _le. A read past the end
// sets failed() and gives zeros; the offset then stays where it was.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes, std::size_t offset = 0)
      : bytes_(bytes), offset_(offset) {}

  std::size_t offset() const { return offset_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return offset_ <= bytes_.size() ? bytes_.size() - offset_ : 0; }
  bool failed() const { return failed_; }
  bool has(std::size_t count) const { return count <= remaining(); }

  // Moves to an absolute offset; false (and failed) when it lies beyond the end.
  bool seek(uint64_t offset) {
    if (offset > bytes_.size()) {
      failed_ = true;
      return false;
    }
    offset_ = static_cast<std::size_t>(offset);
    return true;
  }
  bool skip(std::size_t count) {
    if (!has(count)) {
      failed_ = true;
      return false;
    }
    offset_ += count;
    return true;
  }

  uint8_t u8() { return has(1) ? bytes_[offset_++] : fail<uint8_t>(); }
  uint16_t u16() { return take<uint16_t, 2>(load_u16_be); }
  int16_t s16() { return take<int16_t, 2>(load_s16_be); }
  uint32_t u32() { return take<uint32_t, 4>(load_u32_be); }
  int32_t s32() { return take<int32_t, 4>(load_s32_be); }
  uint16_t u16_le() { return take<uint16_t, 2>(load_u16_le); }
  uint32_t u32_le() { return take<uint32_t, 4>(load_u32_le); }
  int32_t s32_le() { return take<int32_t, 4>(load_s32_le); }

  // The next N bytes as a fixed-size record, for a decoder whose fields are checked when
  // compiled; when they are not all there, N zero bytes (and failed).
  template <std::size_t N>
  RecordBytes<N> record() {
    static constexpr std::array<uint8_t, N> kZeros{};
    if (!has(N)) {
      failed_ = true;
      return RecordBytes<N>(kZeros);
    }
    const RecordBytes<N> out(bytes_.data() + offset_, N);
    offset_ += N;
    return out;
  }

  // Copies count bytes out; false (nothing copied) when they are not all there.
  bool bytes(uint8_t* out, std::size_t count) {
    if (!has(count)) {
      failed_ = true;
      return false;
    }
    std::memcpy(out, bytes_.data() + offset_, count);
    offset_ += count;
    return true;
  }
  // A view of the next count bytes, or an empty span (and failed) when they are not there.
  std::span<const uint8_t> view(std::size_t count) {
    if (!has(count)) {
      failed_ = true;
      return {};
    }
    auto out = bytes_.subspan(offset_, count);
    offset_ += count;
    return out;
  }

 private:
  template <typename T>
  T fail() {
    failed_ = true;
    return T{};
  }
  template <typename T, std::size_t N, typename Load>
  T take(Load load) {
    if (!has(N)) return fail<T>();
    T value = load(bytes_.data() + offset_);
    offset_ += N;
    return value;
  }

  std::span<const uint8_t> bytes_;
  std::size_t offset_ = 0;
  bool failed_ = false;
};

// Appends values to a growing byte vector, big-endian unless made for little-endian data.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out, ByteOrder order = ByteOrder::Big) : out_(out), order_(order) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) {
    put<2>([this, v](uint8_t* p) { order_ == ByteOrder::Big ? store_u16_be(p, v) : store_u16_le(p, v); });
  }
  void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    put<4>([this, v](uint8_t* p) { order_ == ByteOrder::Big ? store_u32_be(p, v) : store_u32_le(p, v); });
  }
  void s32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void bytes(const uint8_t* data, std::size_t count) { out_.insert(out_.end(), data, data + count); }
  void bytes(std::span<const uint8_t> data) { out_.insert(out_.end(), data.begin(), data.end()); }
  void zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
  std::size_t size() const { return out_.size(); }

 private:
  template <std::size_t N, typename Store>
  void put(Store store) {
    std::size_t at = out_.size();
    out_.resize(at + N);
    store(out_.data() + at);
  }
  std::vector<uint8_t>& out_;
  ByteOrder order_;
};

}  // namespace qm
