// The roadmap "ROADMAP_DLG": one writing space drawn as the map draws it in the preview
// `PreviewClass`, the spaces linking to it on the left and the spaces it links to on the
// right. The reader walks from space to space with double clicks before going to one with
// "Locate". The centre and the rows are kept by identity, and the root is never made the
// centre.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "navigation/path_order.h"
#include "store/document.h"
#include "store/space_identity.h"

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QAbstractButton;
class QListWidget;

namespace qm {

inline constexpr int kRoadmapOk = 1;
inline constexpr int kRoadmapLocate = 710;
inline constexpr int kRoadmapRight = 1001;  // the spaces the centre links to
inline constexpr int kRoadmapLeft = 1002;   // the spaces linking to the centre
inline constexpr int kRoadmapPreview = 1003;

// The preview: the centre's box 192 x 96 centred, with an arrow coming in from the left edge
// and one going out to the right edge, in the views' link colour.
class PreviewClass : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBoxWidth = 192;
  static constexpr int kBoxHeight = 96;
  static constexpr int kTitleBand = 24;
  static constexpr int kArrowGap = 10;    // between an arrow's tip and what it points at
  static constexpr int kHeadWidth = 6;
  static constexpr int kHeadLength = 10;

  PreviewClass(const Document& document, QWidget* parent);
  // -1 draws nothing but the background.
  void set_space(int16_t space);
  // The box's place in the control.
  QRect box_rect() const;
  QSize sizeHint() const override { return {kBoxWidth + 2 * 60, kBoxHeight + 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Document& document_;
  int16_t space_ = -1;
};

class RoadmapDialog : public QDialog {
  Q_OBJECT
 public:
  // The document outlives the dialog. `centre` must be a space other than the root.
  RoadmapDialog(QWidget* owner, const Document& document, int16_t centre);

  // The centre now (found by identity; -1 when gone).
  int16_t centre() const;
  // Makes the space the centre and fills everything again; false, changing nothing, for the
  // root or a space outside the document.
  bool set_centre(int16_t space);
  // True after "Locate": the centre is to be located.
  bool locate_chosen() const { return locate_; }

  QListWidget* left_list() const { return left_; }
  QListWidget* right_list() const { return right_; }
  PreviewClass* preview() const { return preview_; }
  QAbstractButton* button(int number) const;

 private:
  void fill();
  void item_chosen(QListWidget* list);

  const Document& document_;
  std::optional<SpaceIdentity> centre_;
  // The spaces of the rows of each list: items show indexes, which a deletion shifts.
  std::vector<SpaceIdentity> left_spaces_;
  std::vector<SpaceIdentity> right_spaces_;
  QListWidget* left_ = nullptr;
  QListWidget* right_ = nullptr;
  PreviewClass* preview_ = nullptr;
  bool locate_ = false;
};

// Runs the roadmap of a space modally. The space to locate when it ended with "Locate", else
// -1. Nothing is shown (and -1 given) for the root or an index outside the document.
int16_t run_roadmap(QWidget* owner, const Document& document, int16_t centre);

}  // namespace qm
