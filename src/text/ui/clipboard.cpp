/*
 * Moves styled text, pictures and copied writing spaces between the program's own structures and
 * the system clipboard. When copying, the private formats go out together with plain text, and
 * with a bitmap where there is a picture, so other programs can paste something. When pasting,
 * text is preferred to a picture, and private data that fails to decode is reported as damaged
 * instead of being replaced by a plainer format.
 */
#include "text/ui/clipboard.h"

#include <QImage>
#include <QMimeData>

#include "text/bitmap.h"
#include "widgets/bitmap_image.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

const QString kBitmapMime = QStringLiteral("image/bmp");

QByteArray as_bytes(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The span only views the array's bytes, so the array must outlive every use of it.
std::span<const uint8_t> as_span(const QByteArray& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// A picture's data as a 24-bit bitmap file, for programs that take only plain bitmaps.
std::vector<uint8_t> bitmap_24_of(std::span<const uint8_t> image) {
  const std::optional<DecodedBitmap> picture = decode_bitmap(image);
  if (!picture) return {};
  return bitmap_file_24(picture->width, picture->height, picture->rgb);
}

// A QImage as a 24-bit bitmap file.
std::vector<uint8_t> bitmap_24_of(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
  for (int y = 0; y < rgb.height(); ++y) {
    // Rows of a QImage are padded to a multiple of four bytes, so each is copied by itself without
    // the padding: at a width of 5, 15 bytes are taken from a row of 16.
    const uchar* row = rgb.constScanLine(y);
    pixels.insert(pixels.end(), row, row + rgb.width() * 3);
  }
  return bitmap_file_24(rgb.width(), rgb.height(), pixels);
}

// The bitmap of a clipboard: an "image/bmp" file (or a packed bitmap without its file
// header), else whatever image the clipboard can give. Empty when there is none.
std::vector<uint8_t> clipboard_bitmap(const QMimeData& data) {
  if (data.hasFormat(kBitmapMime)) {
    const QByteArray bytes = data.data(kBitmapMime);
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    // Data without the BM signature is taken for a packed bitmap and given a file header; if that
    // fails the file is empty and the next test rejects it.
    if (!(file.size() >= 2 && file[0] == 'B' && file[1] == 'M')) file = bitmap_file_from_dib(file).value_or(std::vector<uint8_t>{});
    // Decoding here is only a trial: data that cannot be decoded falls through to the image the
    // clipboard offers.
    if (!file.empty() && decode_bitmap(file)) return file;
  }
  if (data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (!image.isNull()) return bitmap_24_of(image);
  }
  return {};
}

}  // namespace

QString clipboard_mime_type(std::string_view format) {
  // The length is passed along because a string_view need not end in a null.
  return QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size()));
}

bool put_styled_text(QClipboard* clipboard, const StyledText& styled) {
  if (clipboard == nullptr) return false;
  // Copying an empty text empties the clipboard and still counts as success; only a missing
  // clipboard gives false.
  if (styled.text.empty()) {
    clipboard->clear();
    return true;
  }
  auto* data = new QMimeData;
  data->setText(display_to_qstring({reinterpret_cast<const char*>(styled.text.data()), styled.text.size()}));
  if (!styled.picture_data.empty()) {
    // Only the first picture goes out as a plain bitmap, and if it cannot be decoded the text and
    // styles are still copied.
    const std::vector<uint8_t> bitmap = bitmap_24_of(styled.picture_data.front());
    if (!bitmap.empty()) {
      data->setData(kBitmapMime, as_bytes(bitmap));
      data->setImageData(bitmap_image(bitmap));
    }
  }
  data->setData(clipboard_mime_type(kStyledTextFormat), as_bytes(encode_styled_text(styled)));
  // The clipboard takes ownership of the data object, so it is not deleted here and must not be
  // touched afterwards.
  clipboard->setMimeData(data);
  return true;
}

bool put_writing_spaces(QClipboard* clipboard, const CopiedSpaces& copied, const std::string& display_title) {
  if (clipboard == nullptr) return false;
  auto* data = new QMimeData;
  // The spaces and their pictures travel as two separate formats; spaces_from_clipboard needs the
  // first and reads both.
  data->setData(clipboard_mime_type(kWritingSpaceFormat), as_bytes(encode_writing_spaces(copied)));
  data->setData(clipboard_mime_type(kSpacePicturesFormat), as_bytes(encode_space_pictures(copied)));
  data->setText(display_to_qstring(display_title));
  clipboard->setMimeData(data);
  return true;
}

bool clipboard_has_spaces(const QClipboard* clipboard) {
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  return data != nullptr && data->hasFormat(clipboard_mime_type(kWritingSpaceFormat));
}

TextFromClipboard text_from_clipboard(const QClipboard* clipboard, const StyleRun& run_at_selection) {
  TextFromClipboard out;
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (data == nullptr) return out;
  if (data->hasText()) {
    PastedText text = pasted_text_from_utf8(data->text().toStdString());
    out.unmapped = text.unmapped;
    const QString style_mime = clipboard_mime_type(kStyledTextFormat);
    if (data->hasFormat(style_mime)) {
      // The styles are decoded against the length of the text after its conversion to the display
      // set, since that is the text they will be applied to.
      std::optional<StyledText> styled =
          decode_styled_text(as_span(data->data(style_mime)), static_cast<int32_t>(text.text.size()));
      if (!styled) {
        // Damaged styles stop the paste altogether: neither the bare text nor a bitmap is tried,
        // though the unmapped value is already filled in.
        out.kind = TextFromClipboard::Kind::Damaged;
        return out;
      }
      out.styled = std::move(*styled);
    }
    // This has to follow the assignment of the decoded styles, which would otherwise overwrite the
    // text.
    out.styled.text = std::move(text.text);
    out.kind = out.styled.text.empty() ? TextFromClipboard::Kind::Nothing : TextFromClipboard::Kind::Text;
    // Empty text does not end the search, so a clipboard that holds both empty text and an image
    // still pastes the picture.
    if (out.kind == TextFromClipboard::Kind::Text) return out;
  }
  std::vector<uint8_t> bitmap = clipboard_bitmap(*data);
  if (bitmap.empty()) return out;
  // The size is read before the bitmap is moved into the paste below.
  const std::optional<BitmapInfo> info = read_bitmap_info(bitmap);
  if (!info) return out;
  out.styled = picture_paste(run_at_selection, std::move(bitmap), info->width, info->height);
  out.kind = TextFromClipboard::Kind::Picture;
  return out;
}

std::optional<CopiedSpaces> spaces_from_clipboard(const QClipboard* clipboard, bool& damaged) {
  damaged = false;
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  const QString spaces_mime = clipboard_mime_type(kWritingSpaceFormat);
  if (data == nullptr || !data->hasFormat(spaces_mime)) return std::nullopt;
  // Both arrays are kept in named variables so that the spans passed to the decoder stay valid. A
  // clipboard without the pictures format gives an empty array.
  const QByteArray spaces = data->data(spaces_mime);
  const QByteArray pictures = data->data(clipboard_mime_type(kSpacePicturesFormat));
  std::optional<CopiedSpaces> copied = decode_writing_spaces(as_span(spaces), as_span(pictures));
  // Set only when the format was present but could not be decoded; a clipboard without spaces
  // returns nothing with damaged false, so callers can tell the two apart.
  damaged = !copied;
  return copied;
}

}  // namespace qm
