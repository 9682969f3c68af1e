#include "views/outline_geometry.h"

#include <gtest/gtest.h>

#include "map_fixture.h"

namespace qm {
namespace {

class OutlineGeometryTest : public MapDocumentTest {
 protected:
  // Root
  //   A (text)
  //     A1
  //     A2
  //   B
  //     B1
  //   C
  void SetUp() override {
    MapDocumentTest::SetUp();
    a = child("A", root());
    a1 = child("A1", a);
    a2 = child("A2", a);
    b = child("B", root());
    b1 = child("B1", b);
    c = child("C", root());
    WritingSpace record = document.spaces.record_at(a);
    record.text_length = 12;
    document.spaces.put_space(a, record);
    states.reset(document.spaces, root());
  }
  std::string laid_out(int16_t focus, bool show_text = false) {
    layout.lay_out(document.spaces, focus, states, show_text);
    return layout.dump(document.spaces);
  }
  // A chain of `depth` spaces below the parent; returns the deepest.
  int16_t chain(int16_t parent, int depth) {
    for (int d = 0; d < depth; ++d) parent = child("L" + std::to_string(d + 1), parent);
    return parent;
  }

  int16_t a = -1, a1 = -1, a2 = -1, b = -1, b1 = -1, c = -1;
  OutlineStates states;
  OutlineLayout layout;
};

TEST_F(OutlineGeometryTest, RowsFollowTheTreeWithIndentsTextAndCollapsedSpaces) {
  EXPECT_EQ(laid_out(root()),
            "+ Untitled @0 h14\n"
            "  + A @14 h14\n"
            "    . A1 @28 h14\n"
            "    . A2 @42 h14\n"
            "  + B @56 h14\n"
            "    . B1 @70 h14\n"
            "  . C @84 h14\n");
  EXPECT_EQ(layout.view_rect(a2), (MapRect{56, 42, 196, 56}));
  EXPECT_EQ(layout.content_right(), 196);
  EXPECT_EQ(layout.content_bottom(), 98);

  // "Show text": rows 280 wide, a space with text 84 high, one without keeps 14.
  laid_out(root(), true);
  EXPECT_EQ(layout.view_rect(a), (MapRect{28, 14, 308, 98}));
  EXPECT_EQ(layout.view_rect(a1), (MapRect{56, 98, 336, 112}));

  states.set_expanded(document.spaces, a, false);
  EXPECT_EQ(laid_out(a),
            "- A @0 h14\n");
  EXPECT_EQ(laid_out(root()),
            "+ Untitled @0 h14\n"
            "  - A @14 h14\n"
            "  + B @28 h14\n"
            "    . B1 @42 h14\n"
            "  . C @56 h14\n");
  EXPECT_FALSE(layout.shown(a1));
  EXPECT_EQ(layout.row_of(a1), -1);
  EXPECT_TRUE(layout.view_rect(a1).empty());
  // A bad focus shows nothing.
  EXPECT_EQ(laid_out(-1), "");
}

TEST_F(OutlineGeometryTest, LookingNeverMarksTheDocumentChanged) {
  std::vector<TreeNode> nodes;
  for (int16_t s = 0; s < document.spaces.count(); ++s) nodes.push_back(document.spaces.node_at(s));
  document.context.notifier.clear_changed();
  states.reset(document.spaces, root());
  states.set_expanded(document.spaces, a, false);
  laid_out(root(), true);
  states.set_expanded(document.spaces, a, true);
  laid_out(a);
  EXPECT_FALSE(document.context.notifier.changed());
  for (int16_t s = 0; s < document.spaces.count(); ++s) EXPECT_EQ(document.spaces.node_at(s), nodes[s]) << s;
}

TEST_F(OutlineGeometryTest, StatesStayWithTheirSpacesWhenADeletionRenumbers) {
  states.set_expanded(document.spaces, b, false);
  ASSERT_TRUE(delete_space(document, a, true).done);
  const int16_t new_b = document.spaces.children(root())[0];
  ASSERT_EQ(title(new_b), "B");
  EXPECT_FALSE(states.expanded(document.spaces, new_b));
  EXPECT_EQ(laid_out(root()),
            "+ Untitled @0 h14\n"
            "  - B @14 h14\n"
            "  . C @28 h14\n");
}

TEST_F(OutlineGeometryTest, DepthRuleCollapsesOnResetButNeverARowTheUserExpanded) {
  const int16_t deepest = chain(c, 25);  // C is at depth 1, L20 at depth 21
  states.reset(document.spaces, root());
  laid_out(root());
  const OutlineRow& last = layout.rows().back();
  EXPECT_EQ(last.depth, 21);
  EXPECT_EQ(title(last.space), "L20");
  EXPECT_FALSE(last.expanded);
  EXPECT_FALSE(layout.shown(deepest));

  // The user expands the row at depth 21: it stays expanded, its child shows, collapsed.
  states.set_expanded(document.spaces, last.space, true);
  laid_out(root());
  laid_out(root());
  EXPECT_EQ(layout.rows().back().depth, 22);
  EXPECT_EQ(title(layout.rows().back().space), "L21");
  EXPECT_FALSE(layout.rows().back().expanded);
  EXPECT_TRUE(states.expanded(document.spaces, document.spaces.node_at(layout.rows().back().space).parent));

  // A focus further down resets: the depth counts from the new focus.
  states.reset(document.spaces, c);
  laid_out(c);
  EXPECT_EQ(title(layout.rows().back().space), "L21");
  EXPECT_FALSE(layout.rows().back().expanded);
  states.reset(document.spaces, document.spaces.node_at(deepest).parent);
  EXPECT_TRUE(states.expanded(document.spaces, document.spaces.node_at(deepest).parent));
}

TEST_F(OutlineGeometryTest, ManyRowsKeepTheirPlacesBeyondSixteenBits) {
  for (int k = 0; k < 3000; ++k) child("R", c);
  laid_out(root());
  ASSERT_EQ(layout.rows().size(), 3007u);
  EXPECT_EQ(layout.content_bottom(), 3007 * 14);
  const OutlineRow& row = layout.rows().back();
  EXPECT_EQ(row.rect.top, 3006 * 14);
  EXPECT_EQ(hit_test_outline(layout, document.spaces, {row.rect.left + 20, row.rect.top + 3}, {}).space, row.space);
  EXPECT_EQ(outline_scroll_maxima(layout, {400, 300}).vertical, 3007 * 14 - 300);
  auto [first, end] = layout.rows_in_band(40000, 40300);
  EXPECT_EQ(layout.rows()[static_cast<std::size_t>(first)].rect.top, 39998);
  EXPECT_EQ(end - first, 22);
}

TEST_F(OutlineGeometryTest, HitPartsOfARow) {
  laid_out(root());
  // Rows: root 0..14 x0, A 14..28 x28, A1 28..42 x56, A2 42..56 x56, B 56..70 x28.
  const int16_t none = -1;
  OutlineDrag no_drag;
  OutlineDrag drag_a2{a2, a, true};    // A2 has A1 before it
  OutlineDrag drag_a1{a1, a, false};   // A1 is A's first child
  OutlineDrag drag_a{a, root(), false};
  OutlineDrag drag_b1{b1, b, false};
  struct Case {
    MapPoint point;
    OutlineDrag drag;
    int16_t space;
    OutlinePart part;
  };
  const Case cases[] = {
      {{60, 32}, no_drag, a1, OutlinePart::Triangle},
      {{51, 32}, no_drag, a1, OutlinePart::Triangle},   // dx = -5
      {{50, 32}, no_drag, a1, OutlinePart::None},       // dx = -6
      {{70, 32}, no_drag, a1, OutlinePart::Before},     // dx = b, above the middle
      {{70, 35}, no_drag, a1, OutlinePart::After},      // at the middle
      {{126, 30}, no_drag, a1, OutlinePart::Before},    // dx = width / 2 is still the left half
      {{127, 30}, no_drag, a1, OutlinePart::Inside},    // right half
      {{195, 30}, no_drag, a1, OutlinePart::Inside},
      {{196, 30}, no_drag, a1, OutlinePart::None},      // beyond the row, no drag
      {{196, 44}, drag_a2, a2, OutlinePart::Beyond},
      {{196, 30}, drag_a1, a1, OutlinePart::None},      // no previous sibling at the press
      {{150, 30}, drag_a1, a1, OutlinePart::None},      // indenting a first child: nothing
      {{150, 44}, drag_a2, a2, OutlinePart::Inside},    // own row, right half: indent
      {{70, 44}, drag_a2, a2, OutlinePart::None},       // own row, left half
      {{40, 44}, drag_a2, a2, OutlinePart::Outdent},    // left of its own row
      {{40, 30}, drag_a2, a1, OutlinePart::None},       // left of another row
      {{20, 16}, drag_a, a, OutlinePart::None},         // a child of the focus never outdents
      {{50, 30}, drag_a, a1, OutlinePart::None},        // rows inside the dragged space
      {{70, 30}, drag_a, a1, OutlinePart::None},
      {{150, 30}, drag_a, a1, OutlinePart::Inside},     // (refused as candidates)
      {{50, 72}, drag_b1, b1, OutlinePart::Outdent},
      {{5, 500}, no_drag, none, OutlinePart::None},     // below every row
      // y = 28 is A's bottom and A1's top: the lower index wins.
      {{70, 28}, no_drag, a < a1 ? a : a1, OutlinePart::After},
  };
  for (const Case& k : cases) {
    OutlineHit hit = hit_test_outline(layout, document.spaces, k.point, k.drag);
    EXPECT_EQ(hit.space, k.space) << k.point.x << "," << k.point.y;
    if (k.space >= 0) {
      EXPECT_EQ(hit.part, k.part) << k.point.x << "," << k.point.y;
    }
  }
}

TEST_F(OutlineGeometryTest, DropsGoToTheirPlaces) {
  struct Case {
    const char* name;
    int16_t* dragged;
    int16_t* candidate;
    OutlinePart part;
    bool moved;
    const char* root_children;
    const char* a_children;
    const char* b_children;
  };
  Case cases[] = {
      {"into B", &a2, &b, OutlinePart::Inside, true, "A B C", "A1", "A2 B1"},
      {"indent", &a2, &a2, OutlinePart::Inside, true, "A B C", "A1", "B1"},
      {"indent first child", &a1, &a1, OutlinePart::Inside, false, "A B C", "A1 A2", "B1"},
      {"before B1", &a1, &b1, OutlinePart::Before, true, "A B C", "A2", "A1 B1"},
      {"after B1", &a1, &b1, OutlinePart::After, true, "A B C", "A2", "B1 A1"},
      {"outdent", &a1, &a1, OutlinePart::Outdent, true, "A A1 B C", "A2", "B1"},
      {"into its own child", &a, &a1, OutlinePart::Inside, false, "A B C", "A1 A2", "B1"},
      {"the focus", &a, &a, OutlinePart::Inside, false, "A B C", "A1 A2", "B1"},
      {"triangle", &a1, &b, OutlinePart::Triangle, false, "A B C", "A1 A2", "B1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    const int16_t focus = std::string(k.name) == "the focus" ? a : root();
    std::optional<Place> place = outline_drop_place(document.spaces, focus, *k.dragged, {*k.candidate, k.part});
    EXPECT_EQ(place.has_value(), k.moved);
    if (place) {
      EXPECT_TRUE(move_space(document, *k.dragged, *place));
    }
    EXPECT_EQ(children(root()), k.root_children);
    EXPECT_EQ(children(a), k.a_children);
    EXPECT_EQ(children(b), k.b_children);
    EXPECT_EQ(document.spaces.check_invariants(), "");
  }
  // The indented space became the last child of its previous sibling.
  SetUp();
  child("A11", a1);
  ASSERT_TRUE(move_space(document, a2, *outline_drop_place(document.spaces, root(), a2, {a2, OutlinePart::Inside})));
  EXPECT_EQ(children(a1), "A11 A2");
}

TEST_F(OutlineGeometryTest, DropCandidatesAndTheirCursors) {
  struct Case {
    OutlineHit hit;
    int16_t dragged;
    bool candidate;
    std::string_view cursor;
  };
  const Case cases[] = {
      {{b, OutlinePart::Inside}, a, true, "RightCursor"},
      {{b, OutlinePart::Before}, a, true, "UpCursor"},
      {{b, OutlinePart::After}, a, true, "DownCursor"},
      {{a1, OutlinePart::Outdent}, a1, true, "LeftCursor"},
      {{a1, OutlinePart::Inside}, a1, true, "RightCursor"},
      {{a1, OutlinePart::After}, a1, false, "DownCursor"},
      {{a1, OutlinePart::Inside}, a, false, "RightCursor"},  // inside the dragged space
      {{b, OutlinePart::Triangle}, a, false, ""},
      {{b, OutlinePart::Beyond}, a, false, ""},
      {{b, OutlinePart::None}, a, false, ""},
      {{-1, OutlinePart::Inside}, a, false, "RightCursor"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(outline_drop_candidate(document.spaces, k.hit, k.dragged), k.candidate)
        << title(k.hit.space) << " " << int(k.hit.part);
    EXPECT_EQ(outline_drag_cursor(k.hit.part), k.cursor);
  }
}

TEST(OutlineScrollTest, StepsMaximaAndLocate) {
  EXPECT_EQ(outline_line_step_horizontal({400, 300}), 15);
  EXPECT_EQ(outline_line_step_horizontal({30, 300}), 10);
  EXPECT_EQ(outline_line_step_horizontal({8, 300}), 1);
  EXPECT_EQ(outline_page_step_horizontal({400, 300}), 390);
  EXPECT_EQ(outline_line_step_vertical(), 14);
  EXPECT_EQ(outline_page_step_vertical({400, 300}), 286);

  struct Case {
    MapRect row;
    MapPoint scroll;
    std::optional<MapPoint> to;
  };
  const OutlineScrollMaxima maxima{200, 1000};
  const MapSize client{200, 100};
  const Case cases[] = {
      {{28, 14, 168, 28}, {0, 0}, std::nullopt},          // wholly visible
      {{28, 500, 168, 514}, {0, 0}, MapPoint{0, 457}},    // middle 507 - 50; centre 98 < 100: 0
      {{28, 1500, 168, 1514}, {0, 0}, MapPoint{0, 1000}}, // clamped to the maximum
      {{28, 10, 168, 24}, {0, 20}, MapPoint{0, 0}},       // above: clamped to 0
      {{168, 14, 308, 28}, {0, 0}, MapPoint{138, 0}},     // centre 238 - 100
      {{400, 14, 540, 28}, {0, 0}, MapPoint{200, 0}},     // clamped to the maximum
  };
  for (const Case& k : cases) EXPECT_EQ(outline_locate_scroll(k.row, k.scroll, client, maxima), k.to) << k.row.top;
}

TEST_F(OutlineGeometryTest, TrianglePicturesAndFlipFrames) {
  EXPECT_EQ(outline_triangle_picture(true, false), "Arrow");
  EXPECT_EQ(outline_triangle_picture(false, false), "Arrow2");
  EXPECT_EQ(outline_triangle_picture(true, true), "Arrowh");
  EXPECT_EQ(outline_triangle_picture(false, true), "Arrowh2");
  EXPECT_EQ(outline_flip_frames(true), (std::array<std::string_view, 3>{"Arrowh3", "Arrowh2", "Arrow2"}));
  EXPECT_EQ(outline_flip_frames(false), (std::array<std::string_view, 3>{"Arrowh2", "Arrowh3", "Arrow"}));
}

TEST_F(OutlineGeometryTest, PrintedPagesBreakIndentAndShowBullets) {
  // 300 dpi, printable 2550 x 3300 pixels (8.5 x 11 in): 300 pixels = 72 points a side.
  const MapRect area = outline_page_area({0, 0, 2550, 3300}, 300, 300);
  EXPECT_EQ(area, (MapRect{72, 144, 540, 648}));

  states.set_expanded(document.spaces, b, false);
  std::vector<OutlinePrintItem> items = outline_print_items(document.spaces, root(), states, area, false, {});
  ASSERT_EQ(items.size(), 6u);  // B1 is under collapsed B
  struct Row {
    int16_t space;
    int32_t x, y;
    bool filled;
  };
  const Row expected[] = {{root(), 72, 72, false}, {a, 100, 86, false}, {a1, 128, 100, false},
                          {a2, 128, 114, false},  {b, 100, 128, true},  {c, 100, 142, false}};
  for (std::size_t k = 0; k < items.size(); ++k) {
    EXPECT_EQ(items[k].space, expected[k].space) << k;
    EXPECT_EQ(items[k].at, (MapPoint{expected[k].x, expected[k].y})) << k;
    EXPECT_EQ(items[k].filled_bullet, expected[k].filled) << k;
    EXPECT_EQ(items[k].page, 1);
  }
  EXPECT_EQ(items[1].bullet(), (MapRect{102, 88, 112, 98}));
  EXPECT_EQ(items[1].strip(false), (MapRect{114, 86, 254, 100}));

  // With "Show text" the text height is measured at the width left of the page, and a space
  // whose text would pass the bottom starts the next page at the page area's top.
  std::vector<std::pair<int16_t, int32_t>> measured;
  auto tall = [&](int16_t space, int32_t width) {
    measured.emplace_back(space, width);
    return int32_t{560};
  };
  items = outline_print_items(document.spaces, root(), states, area, true, tall);
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0], (std::pair<int16_t, int32_t>{a, 540 - 114}));
  EXPECT_EQ(items[1].page, 2);
  EXPECT_EQ(items[1].at.y, 144);
  EXPECT_EQ(items[2].page, 3);  // 144 + 14 + 560 + 14 passes 648
  EXPECT_EQ(items[2].at.y, 144);

  // A text taller than a page still goes on the page it starts: no page is left empty.
  std::vector<OutlinePrintItem> alone = outline_print_items(document.spaces, a, states, area, true, tall);
  EXPECT_EQ(alone[0].page, 1);

  // Deep indents stop where the strip would leave the page.
  const int16_t deepest = chain(c, 30);
  states.reset(document.spaces, root());
  ASSERT_FALSE(states.expanded(document.spaces, deepest));
  items = outline_print_items(document.spaces, root(), states, area, false, {});
  for (const OutlinePrintItem& item : items) EXPECT_LE(item.strip(false).right, area.right) << title(item.space);
  EXPECT_EQ(items.back().at.x, 540 - 14 - 140);
}

TEST_F(OutlineGeometryTest, RestructuringGathersAndReleasesSiblings) {
  EXPECT_EQ(gather_following_siblings(document, a), 2);
  EXPECT_EQ(children(root()), "A");
  EXPECT_EQ(children(a), "A1 A2 B C");
  EXPECT_EQ(gather_following_siblings(document, a), 0);

  EXPECT_EQ(release_children(document, a), 4);
  EXPECT_EQ(children(root()), "A A1 A2 B C");
  EXPECT_EQ(children(a), "");
  EXPECT_EQ(document.spaces.check_invariants(), "");

  // The root has no parent to release into, and no siblings.
  EXPECT_EQ(release_children(document, root()), 0);
  EXPECT_EQ(gather_following_siblings(document, root()), 0);
  EXPECT_EQ(children(root()), "A A1 A2 B C");
  EXPECT_EQ(release_children(document, -1), 0);
}

}  // namespace
}  // namespace qm
