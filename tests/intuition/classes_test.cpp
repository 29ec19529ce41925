// Classes made by a test: instance data layout, method routing and freeing.
#include <gtest/gtest.h>

#include <cstring>

#include <interfaces/intuition.h>

#include "libs.h"

namespace {

// Two classes are chained below rootclass, test.a and under it test.b, and their dispatchers
// answer one private method with a letter and pass everything else to the superclass. The fixture
// builds the chain before each test and frees it afterwards, subclass first, because a class that
// still has a subclass is refused. The tests then check where instance data lies, at which class a
// call enters the chain, and what keeps a class from being freed. The interface pointer is fetched
// on the first call and kept, and it is checked for null before the tests use it.
IntuitionIFace *Intuition() {
  static IntuitionIFace *i = OpenMain<IntuitionIFace>("intuition.library");
  return i;
}

constexpr ULONG M_WHO = 0x9001;  // each test class answers with its letter

struct AData {
  LONG a[3];  // 12 bytes: the next class's data must still be aligned
};
// At offset 12 the double would be misaligned wherever doubles need 8 bytes.
struct BData {
  double d;
  LONG b;
};

Object *lastNewTarget;  // the object argument that the OM_NEW reached B with

// OM_NEW and OM_DISPOSE must travel on from here, since rootclass is what makes and frees the
// object.
IPTR DispatchA(Class *cl, Object *o, Msg msg) {
  if (msg->MethodID == M_WHO) return 'A';
  return Intuition()->IDoSuperMethodA(cl, o, msg);
}

IPTR DispatchB(Class *cl, Object *o, Msg msg) {
  // Noted before the call goes up the chain, while there is no object yet.
  if (msg->MethodID == OM_NEW) lastNewTarget = o;
  if (msg->MethodID == M_WHO) return 'B';
  return Intuition()->IDoSuperMethodA(cl, o, msg);
}

class ClassChain : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Intuition(), nullptr);
    a = Intuition()->MakeClass("test.a", "rootclass", nullptr, sizeof(AData), 0);
    ASSERT_NE(a, nullptr);
    // The dispatcher goes in before AddClass, so the class is complete once it can be found by
    // name.
    a->cl_Dispatcher.h_Entry = reinterpret_cast<HOOKFUNC>(DispatchA);
    Intuition()->AddClass(a);
    b = Intuition()->MakeClass("test.b", nullptr, a, sizeof(BData), 0);
    ASSERT_NE(b, nullptr);
    b->cl_Dispatcher.h_Entry = reinterpret_cast<HOOKFUNC>(DispatchB);
    Intuition()->AddClass(b);
  }
  void TearDown() override {
    // Null when SetUp stopped early or the test has freed the class itself.
    if (b) {
      EXPECT_TRUE(Intuition()->FreeClass(b));
    }
    if (a) {
      EXPECT_TRUE(Intuition()->FreeClass(a));
    }
  }
  Class *a = nullptr;
  Class *b = nullptr;
};

TEST_F(ClassChain, InstanceDataFollowsTheSuperclassAlignedAndZeroFilled) {
  EXPECT_EQ(a->cl_Super, Intuition()->FindClass("rootclass"));
  EXPECT_EQ(a->cl_InstOffset, 0);
  EXPECT_EQ(b->cl_Super, a);
  EXPECT_EQ(b->cl_InstOffset, 16);  // 12 bytes of A, rounded up to a pointer boundary
  EXPECT_EQ(b->cl_InstSize, sizeof(BData));

  // Dirty an object's memory, then check that the next object starts clean.
  for (int round = 0; round < 2; round++) {
    Object *o = Intuition()->NewObject(b, nullptr, TAG_END);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(OCLASS(o), b);
    // With no object to name yet, OM_NEW carries the class being instantiated in its place.
    EXPECT_EQ(lastNewTarget, reinterpret_cast<Object *>(b));
    auto *bytes = reinterpret_cast<UBYTE *>(o);
    // The range includes the 4 alignment bytes between the data of A and B.
    for (size_t i = 0; i < b->cl_InstOffset + sizeof(BData); i++) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(INST_DATA(a, o), static_cast<APTR>(o));
    EXPECT_EQ(INST_DATA(b, o), static_cast<APTR>(bytes + 16));
    // Only instance data is overwritten; the class pointer that OCLASS reads lies in front of it
    // and is still needed by DisposeObject.
    std::memset(bytes, 0xAA, b->cl_InstOffset + sizeof(BData));
    Intuition()->DisposeObject(o);
  }
}

TEST_F(ClassChain, MethodsReachTheClassTheCallNames) {
  Object *o = Intuition()->NewObject(nullptr, "test.b", TAG_END);  // by public ID
  ASSERT_NE(o, nullptr);
  struct _Msg who = {M_WHO};
  // IDoMethodA enters at the object's own class, IDoSuperMethodA at the superclass of the class
  // given, and ICoerceMethodA at that class itself.
  struct {
    const char *call;
    IPTR result;
    IPTR expected;
  } cases[] = {
      {"IDoMethodA", Intuition()->IDoMethodA(o, &who), 'B'},
      {"IDoSuperMethodA(b)", Intuition()->IDoSuperMethodA(b, o, &who), 'A'},
      {"IDoSuperMethodA(a)", Intuition()->IDoSuperMethodA(a, o, &who), 0},  // rootclass ignores it
      {"ICoerceMethodA(a)", Intuition()->ICoerceMethodA(a, o, &who), 'A'},
      {"ICoerceMethodA(b)", Intuition()->ICoerceMethodA(b, o, &who), 'B'},
  };
  for (auto &c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
  Intuition()->DisposeObject(o);
}

TEST_F(ClassChain, FreeClassRefusesWhileObjectsOrSubclassesExist) {
  Object *o = Intuition()->NewObject(b, nullptr, TAG_END);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(b->cl_ObjectCount, 1u);
  EXPECT_EQ(a->cl_SubclassCount, 1u);
  EXPECT_FALSE(Intuition()->FreeClass(b));  // has an object
  EXPECT_FALSE(Intuition()->FreeClass(a));  // has a subclass
  // A refused FreeClass leaves the class listed and usable.
  EXPECT_EQ(Intuition()->FindClass("test.b"), b);

  Intuition()->DisposeObject(o);
  EXPECT_EQ(b->cl_ObjectCount, 0u);
  EXPECT_TRUE(Intuition()->FreeClass(b));
  EXPECT_EQ(Intuition()->FindClass("test.b"), nullptr);
  EXPECT_EQ(a->cl_SubclassCount, 0u);
  // Keeps TearDown from freeing b a second time; a is left to it.
  b = nullptr;
}

TEST(Classes, MakingWithoutSuperclassOrWithTakenIdFails) {
  ASSERT_NE(Intuition(), nullptr);
  EXPECT_EQ(Intuition()->MakeClass("test.orphan", "no.such.class", nullptr, 4, 0), nullptr);
  // This superclass exists, but the ID already belongs to a public class.
  EXPECT_EQ(Intuition()->MakeClass("gadgetclass", "rootclass", nullptr, 4, 0), nullptr);
  EXPECT_EQ(Intuition()->NewObject(nullptr, "no.such.class", TAG_END), nullptr);
}

}  // namespace
