// DDTM_READRECORDS: the drawing's records read through the class interface, in order and as
// they were added, from a direct instance and from an object of a loader's class.
#include "fixture.h"

namespace {

// Fills drawings with records, by message or by loading an SVG, and checks what reading them back
// gives. The fixture opens the drawing class after the base SetUp; direct instances are made from
// its class pointer. In the first two tests the hook function copies each record into the Kept
// that h_Data points to, and its result decides whether the read goes on. The last test takes the
// records as text lines from recordLines instead.
class ReadRecords : public Classes {
 protected:
  ClassLibrary drawing;
  void SetUp() override {
    Classes::SetUp();
    drawing = classLibrary("datatypes/drawing.datatype");
    // A fatal failure here makes the framework skip the test body, so the tests use drawing.cl
    // unchecked.
    ASSERT_NE(drawing.cl, nullptr);
  }
  IPTR send(Object *o, void *msg) { return IIntuition->IDoMethodA(o, static_cast<Msg>(msg)); }
};

// A hook that keeps what it was given, copied, and stops after `stopAfter` records (0: never).
struct Kept {
  // One entry per call, so its size is the number of records visited; attrs and polygons alone
  // would lose the order between the two kinds.
  std::vector<ULONG> methods;
  std::vector<ddtAttr> attrs;
  std::vector<ddtPolygon> polygons;
  std::vector<Object *> objects;
  size_t stopAfter = 0;
};
IPTR keep(APTR h, APTR o, APTR message) {
  auto *kept = static_cast<Kept *>(static_cast<Hook *>(h)->h_Data);
  const auto *r = static_cast<const ddtRecord *>(message);
  kept->methods.push_back(r->ddtr_Method);
  kept->objects.push_back(static_cast<Object *>(o));
  EXPECT_EQ(r->ddtr_Attr == nullptr, r->ddtr_Method == DDTM_ADDPOLY) << "exactly one record pointer";
  EXPECT_EQ(r->ddtr_Polygon == nullptr, r->ddtr_Method == DDTM_ADDATTR) << "exactly one record pointer";
  if (r->ddtr_Attr) kept->attrs.push_back(*r->ddtr_Attr);
  if (r->ddtr_Polygon) kept->polygons.push_back(*r->ddtr_Polygon);
  // The record is stored before this check, so the one that triggers the stop counts too: with
  // stopAfter 2, sizes 1 and 2 give 0, then 1.
  return kept->stopAfter && kept->methods.size() >= kept->stopAfter;
}

TEST_F(ReadRecords, HandsEveryRecordInOrderAsItWasAdded) {
  Object *o = IIntuition->NewObject(drawing.cl, nullptr, TAG_END);
  ASSERT_NE(o, nullptr);
  struct ddtSize size = {DDTM_SETSIZE, 0, 10, 0, 10};
  struct ddtAttr colours = {DDTM_ADDATTR, DDTAT_COLOURS, DRAWING_NOCOLOUR, 0xff0000};
  // The width travels as the bits of a float: 0x40000000 is 2.0.
  struct ddtAttr width = {DDTM_ADDATTR, DDTAT_LINEWIDTH, 0x40000000, 0};
  struct ddtPolygon move = {DDTM_ADDPOLY, DDTP_MOVE, 1.5f, 2.5f, 0, 0, 0, 0};
  struct ddtPolygon curve = {DDTM_ADDPOLY, DDTP_CURVE, 1, 2, 3, 4, 5.25f, -6};
  struct ddtPolygon end = {DDTM_ADDPOLY, DDTP_END, 0, 0, 0, 0, 0, 0};
  send(o, &size);
  // Attributes and steps alternate, so a read that grouped them by kind would fail the check of
  // the methods.
  for (void *msg : std::vector<void *>{&colours, &move, &width, &curve, &end}) send(o, msg);

  Kept kept;
  struct Hook hook = {{}, keep, nullptr, &kept};
  struct ddtReadRecords read = {DDTM_READRECORDS, &hook};
  EXPECT_EQ(send(o, &read), 5u) << "the number of records visited";
  EXPECT_EQ(kept.methods,
            (std::vector<ULONG>{DDTM_ADDATTR, DDTM_ADDPOLY, DDTM_ADDATTR, DDTM_ADDPOLY, DDTM_ADDPOLY}));
  EXPECT_EQ(kept.objects, std::vector<Object *>(5, o)) << "the hook is told the object";
  ASSERT_EQ(kept.attrs.size(), 2u);
  EXPECT_EQ(std::memcmp(&kept.attrs[0], &colours, sizeof colours), 0);
  EXPECT_EQ(std::memcmp(&kept.attrs[1], &width, sizeof width), 0);
  ASSERT_EQ(kept.polygons.size(), 3u);
  EXPECT_EQ(std::memcmp(&kept.polygons[0], &move, sizeof move), 0);
  EXPECT_EQ(std::memcmp(&kept.polygons[1], &curve, sizeof curve), 0);
  EXPECT_EQ(std::memcmp(&kept.polygons[2], &end, sizeof end), 0);
  IIntuition->DisposeObject(o);
}

TEST_F(ReadRecords, StopsWhenTheHookSaysSoAndToleratesNoHook) {
  Object *o = IIntuition->NewObject(drawing.cl, nullptr, TAG_END);
  ASSERT_NE(o, nullptr);
  struct Hook hook = {{}, keep, nullptr, nullptr};
  struct ddtReadRecords read = {DDTM_READRECORDS, &hook};
  Kept empty;
  // Must be set before the read, since keep dereferences it for each record.
  hook.h_Data = &empty;
  EXPECT_EQ(send(o, &read), 0u) << "an empty drawing";
  EXPECT_TRUE(empty.methods.empty());

  struct ddtPolygon line = {DDTM_ADDPOLY, DDTP_LINE, 1, 1, 0, 0, 0, 0};
  // Five records leave three after the stop, so a read that ignored the hook's answer would return
  // 5, not 2.
  for (int i = 0; i < 5; i++) send(o, &line);
  Kept two;
  two.stopAfter = 2;
  hook.h_Data = &two;
  EXPECT_EQ(send(o, &read), 2u);
  EXPECT_EQ(two.methods.size(), 2u) << "no record after the hook said stop";

  // The drawing still holds five records, so 0 here comes from the missing hook, not from an empty
  // drawing.
  struct ddtReadRecords none = {DDTM_READRECORDS, nullptr};
  EXPECT_EQ(send(o, &none), 0u);
  struct Hook noEntry = {{}, nullptr, nullptr, nullptr};
  struct ddtReadRecords empty_hook = {DDTM_READRECORDS, &noEntry};
  EXPECT_EQ(send(o, &empty_hook), 0u);
  IIntuition->DisposeObject(o);
}

TEST_F(ReadRecords, ReachesTheRecordsOfALoadersObject) {
  const std::string file = tempFile(
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
      "<path d='M1 1 L9 1 L9 9 Z' fill='#00ff00'/></svg>");
  Object *o = IDataTypes->NewDTObject(file.c_str(), TAG_END);
  ASSERT_NE(o, nullptr) << IDOS->IoErr();
  // With no stroke the outline is 1000000, no colour; ff00 is the fill without its leading zeros.
  EXPECT_EQ(recordLines(o), (std::vector<std::string>{"attr 0 1000000 ff00", "move 1 1", "line 9 1", "line 9 9",
                                                      "close", "end"}));
  IDataTypes->DisposeDTObject(o);
}

}  // namespace
