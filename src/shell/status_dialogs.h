// The two status boxes of the Help menu: "About this document" (STATUSX), figures about the
// document and what it takes in memory, and "About this writing space" (WSTATUS), the facts
// of the current writing space with its entry script to edit. Both are modal over the frame
// and built from their templates through the control-text adapter; the figures and their
// number forms come from the engine (store/status_figures.h, store/timestamp_text.h).
//
// This system has no global memory heap or graphics resources to report free: where such
// figures stood, the document box shows the document's size in memory and its pool's use,
// labelled so. The writing space box shows the creator read-only (the space's identity is
// the pair of its id and creator, and every link, keyword, structure record, history entry,
// margin note and window record refers to the space by it), and shows the modification time
// without ever storing it back.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "store/document.h"
#include "store/space_identity.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QAbstractButton;
class QLineEdit;

namespace qm {

class QuillmarchMDIFrame;

// Item numbers of the document box.
inline constexpr int kStatusDocumentMemory = 437;
inline constexpr int kStatusPoolInUse = 601;
inline constexpr int kStatusPoolSize = 603;
inline constexpr int kStatusPoolBlocks = 604;
inline constexpr int kStatusWritingSpaces = 443;
inline constexpr int kStatusLinks = 444;
inline constexpr int kStatusKeywords = 445;
inline constexpr int kStatusDocumentFile = 504;
inline constexpr int kStatusDocumentSize = 509;
inline constexpr int kStatusSettings = 506;
// Item numbers of the writing space box.
inline constexpr int kStatusCreated = 510;
inline constexpr int kStatusModified = 508;
inline constexpr int kStatusCreator = 513;
inline constexpr int kStatusEntryScript = 667;
inline constexpr int kStatusSpacesImmediate = 518;
inline constexpr int kStatusSpacesTotal = 606;
inline constexpr int kStatusCharactersImmediate = 519;
inline constexpr int kStatusCharactersTotal = 602;
inline constexpr int kStatusWordsImmediate = 612;
inline constexpr int kStatusWordsTotal = 614;
inline constexpr int kStatusIncomingLinks = 515;
inline constexpr int kStatusOutgoingLinks = 516;
inline constexpr int kStatusOk = 1;
inline constexpr int kStatusCancel = 2;

// The document box, caption "Status: %Fs" with the document title; every field is filled on
// opening, OK closes it.
class STATUSX : public QDialog {
  Q_OBJECT
 public:
  STATUSX(QWidget* owner, const Document& document, const QString& document_title);
  // The text of a field by item number (empty for no such field).
  QString field(int number) const;
  QAbstractButton* button(int number) const;
};

// The writing space box on one space, caption "Information about: %s" with its title. OK
// stores the entry script when it was changed; Cancel changes nothing.
class WSTATUS : public QDialog {
  Q_OBJECT
 public:
  WSTATUS(QWidget* owner, Document& document, int16_t space);
  QString field(int number) const;
  QLineEdit* edit(int number) const;
  QAbstractButton* button(int number) const;

 private:
  void store();

  Document& document_;
  SpaceIdentity identity_;
};

// "About this &document..." with a loaded document.
void document_status_command(QuillmarchMDIFrame& frame);
// "About this &writing space..." on the current writing space; nothing for none or the top
// space.
void space_status_command(QuillmarchMDIFrame& frame);

}  // namespace qm
