/*
 * Checks Owned against real GObjects by reading their reference count after each step, for an
 * ordinary object and for a floating one.
 */
#include "foundation/Owned.h"

#include <glib-object.h>
#include <gtest/gtest.h>

namespace {
using foundation::Owned;

guint refs(gpointer object) { return G_OBJECT(object)->ref_count; }

TEST(Owned, HoldsExactlyOneReferenceThroughCopiesMovesAndResets) {
  GObject* raw = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  g_object_ref(raw);  // the test's own, to watch the count
  {
    auto owned = Owned<GObject>::adopt(raw);
    EXPECT_EQ(refs(raw), 2u);
    Owned<GObject> copy = owned;
    EXPECT_EQ(refs(raw), 3u);
    Owned<GObject> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(refs(raw), 3u);
    moved = owned;  // the same object assigned over itself: still one reference each
    EXPECT_EQ(refs(raw), 3u);
    moved.reset();
    EXPECT_EQ(refs(raw), 2u);
    auto borrowed = Owned<GObject>::ref(raw);
    EXPECT_EQ(refs(raw), 3u);
    // release() empties the wrapper without lowering the count, so the reference has to be dropped
    // by hand: 3 becomes 2 here, and owned's destructor makes it 1.
    GObject* released = borrowed.release();
    EXPECT_EQ(refs(raw), 3u);
    g_object_unref(released);
  }
  EXPECT_EQ(refs(raw), 1u);
  g_object_unref(raw);
}

TEST(Owned, AdoptingAFloatingReferenceSinksIt) {
  GObject* floating = G_OBJECT(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr));
  ASSERT_TRUE(g_object_is_floating(floating));
  // Once owned is destroyed the raw pointer dangles; a weak reference then reads as null, which
  // shows the end without touching freed memory.
  GWeakRef weak;
  g_weak_ref_init(&weak, floating);
  {
    auto owned = Owned<GObject>::adopt(floating);
    EXPECT_FALSE(g_object_is_floating(floating));
    EXPECT_EQ(refs(floating), 1u);
  }
  EXPECT_EQ(g_weak_ref_get(&weak), nullptr);  // gone with its one owner
  g_weak_ref_clear(&weak);
}

}  // namespace
