// The command numbers that menu items, accelerators, palette tools and bar buttons send to the
// frame. The numbers are fixed: documents, reading files and the string table refer to them.
#pragma once

namespace qm::commands {

// File
inline constexpr int kNew = 190;
inline constexpr int kOpen = 191;
inline constexpr int kSave = 192;
inline constexpr int kSaveAs = 193;
inline constexpr int kClose = 194;
inline constexpr int kImport = 145;
inline constexpr int kExport = 148;
// Twine stories in and out, beside Import and Export.
inline constexpr int kImportTwine = 150;
inline constexpr int kExportTwee = 151;
inline constexpr int kOpenReading = 112;
inline constexpr int kSaveReading = 113;
inline constexpr int kPrint = 222;
inline constexpr int kPrintSetup = 221;
inline constexpr int kDocumentOptions = 147;
inline constexpr int kExit = 107;

// Edit
inline constexpr int kUndo = 772;
inline constexpr int kRedo = 773;
inline constexpr int kCut = 196;
inline constexpr int kCopy = 197;
inline constexpr int kPaste = 198;
inline constexpr int kClear = 105;
inline constexpr int kSelectAll = 199;
inline constexpr int kPreferences = 144;

// Quillmarch
inline constexpr int kBrowseLinks = 106;
inline constexpr int kRoadmap = 1003;
inline constexpr int kKeywords = 237;
inline constexpr int kExplode = 146;

// Navigate
inline constexpr int kHistory = 109;
inline constexpr int kPreviousPage = 102;
inline constexpr int kCoverPage = 103;
inline constexpr int kLocate = 110;
inline constexpr int kFindText = 118;

// Bookmark: kFirstBookmark + slot for the ten slots.
inline constexpr int kMarkPage = 119;
inline constexpr int kFirstBookmark = 120;
inline constexpr int kLastBookmark = 129;

// Text (the popup held aside; reached by accelerator and the control strip)
inline constexpr int kEditMode = 142;
inline constexpr int kRename = 143;
inline constexpr int kMarginNote = 140;
inline constexpr int kPathBrowser = 239;
inline constexpr int kControlStrip = 104;

// Windows
inline constexpr int kCascade = 551;
inline constexpr int kTile = 550;
inline constexpr int kToolPalette = 435;
inline constexpr int kStatusBar = 703;
inline constexpr int kNewTextWindow = 141;
inline constexpr int kNewMapView = 303;
inline constexpr int kNewChartView = 501;
inline constexpr int kNewOutlineView = 220;
inline constexpr int kNewTreemapView = 302;

// Help
inline constexpr int kDocumentStatus = 400;
inline constexpr int kSpaceStatus = 503;
inline constexpr int kAbout = 100;

// Without menu items: restructuring commands of the chart and outline views.
inline constexpr int kChartRestructureFirst = 211;
inline constexpr int kChartRestructureSecond = 212;
inline constexpr int kOutlineExpandAll = 223;
inline constexpr int kOutlineRestructureFirst = 229;
inline constexpr int kOutlineRestructureSecond = 230;

// Colours: kColourless, then black, blue, cyan, green, magenta, red, yellow, grey. Every
// unnamed number from 260 up to 8999 is a colour command too, index number - 261.
inline constexpr int kColourless = 260;
inline constexpr int kFirstColour = 261;
inline constexpr int kLastNamedColour = 268;
inline constexpr int kLastColourCommand = 8999;

// Palette tools.
inline constexpr int kCreateTool = 270;
inline constexpr int kNoteTool = 271;
inline constexpr int kNavigateTool = 272;
inline constexpr int kSelectionTool = 426;
inline constexpr int kLinkTool = 427;
inline constexpr int kTunnelTool = 428;
inline constexpr int kColourTool = 429;

// Passed to the current map view as its "Clean up".
inline constexpr int kMapCleanUp = 682;

// The structure views' bar controls: each sends its number to the view's inner pane.
inline constexpr int kBroadenFocus = 502;     // map, treemap
inline constexpr int kMapLocate = 422;        // map: locate the selected space
inline constexpr int kLocateSelected = 301;   // chart, outline: locate the selected space
inline constexpr int kSelectPrevious = 201;   // chart, outline: the previous sibling
inline constexpr int kSelectParent = 202;     //   the space that contains this one
inline constexpr int kSelectFirstChild = 203; //   the first space inside this one
inline constexpr int kSelectNext = 204;       //   the next sibling
inline constexpr int kOpenTextWindow = 238;   // every bar: a text window on the current space
inline constexpr int kShowLinks = 425;        // map: check box
inline constexpr int kShowText = 224;         // map, outline: check box
inline constexpr int kMapScale = 402;         // map: the scale list, after its selection changed
inline constexpr int kChartSize = 226;        // chart: the chart size list
inline constexpr int kTreemapTall = 235;
inline constexpr int kTreemapWide = 234;
inline constexpr int kTreemapSmallTitles = 232;
inline constexpr int kTreemapLargeTitles = 233;

// The context menu of a space in every view (with kRename, kBrowseLinks and kRoadmap); the
// create items only in chart, outline and treemap.
inline constexpr int kOpenSpace = 274;
inline constexpr int kFocusSpace = 275;
inline constexpr int kCreateSibling = 750;
inline constexpr int kCreateChild = 751;

// The map's own menus: kLinkMenuBase + link number (the link menu at a press near link ends)
// and kChildrenMenuBase + space index (the background menu of the focus's children).
inline constexpr int kLinkMenuBase = 7000;
inline constexpr int kChildrenMenuBase = 8000;

// The meter's label menu: "Texture", "System", "GDI", "User".
inline constexpr int kMeterTexture = 1024;
inline constexpr int kMeterUser = 1027;

// The workspace's window list starts here (handled by the workspace itself).
inline constexpr int kFirstWorkspaceWindow = 9000;

// The frame's private message that destroys the window it carries (ends modeless dialogs).
inline constexpr int kDestroyWindowMessage = 1034;

// True for the numbers from 260 to 8999 that no named command takes: the colour handlers
// get them with colour_index(number).
bool is_colour_command(int number);
// The colour index a colour command carries: -1 colourless, 0 black ... 7 grey; an unnamed
// number gives number - 261, which may lie outside -1..7.
int colour_index(int number);

}  // namespace qm::commands
