// The datatypes root class: attributes, layout's domain, and notifications.
#include <gtest/gtest.h>

#include <interfaces/datatypes.h>
#include <interfaces/intuition.h>

#include "libs.h"

namespace {

// Objects of the datatypes root class are made and sent methods through intuition, while their
// attributes are set and read through datatypes. Both interfaces are opened together on the first
// call of L() and shared by all tests, and SetUp stops a test if either is null. Layout and
// notification get Window and GadgetInfo structures from the stack with just the needed fields
// filled in, so no window has to be opened. Each test disposes of the objects it makes.
struct Libs {
  IntuitionIFace *intuition = OpenMain<IntuitionIFace>("intuition.library");
  DataTypesIFace *datatypes = OpenMain<DataTypesIFace>("datatypes.library");
};
const Libs &L() {
  static Libs libs;
  return libs;
}

class DataTypesClass : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(L().intuition, nullptr);
    ASSERT_NE(L().datatypes, nullptr);
  }
  // Position 5, 6 is fixed and turns up again in the layout cases. With width and height left at 0
  // the gadget has no box of its own, and layout must look elsewhere for a domain.
  Object *Make(ULONG width = 0, ULONG height = 0) {
    return L().intuition->NewObject(nullptr, DATATYPESCLASS, GA_Left, 5, GA_Top, 6, GA_Width, width, GA_Height,
                                    height, GA_ID, 7, DTA_Name, name, TAG_END);
  }
  const char *name = "picture";
};

TEST_F(DataTypesClass, AnswersCreationAttributesAndCountsThem) {
  Object *o = L().intuition->NewObject(nullptr, DATATYPESCLASS, DTA_SourceType, DTST_FILE, DTA_Handle, 0x1234,
                                       DTA_Name, name, GA_ID, 7, TAG_END);
  ASSERT_NE(o, nullptr);
  // 99 is a marker. GetDTAttrs counts just the attributes it could answer, 4 of the 5 asked for,
  // and must leave the variable of the other one untouched.
  IPTR type = 0, handle = 0, objName = 0, id = 0, domain = 99;
  EXPECT_EQ(L().datatypes->GetDTAttrs(o, DTA_SourceType, &type, DTA_Handle, &handle, DTA_ObjName, &objName,
                                      GA_ID, &id, DTA_Domain, &domain, TAG_END),
            4u);  // no domain before the first layout
  EXPECT_EQ(type, DTST_FILE);
  EXPECT_EQ(handle, 0x1234u);
  // Compared as a pointer: DTA_ObjName gives back the very string passed as DTA_Name, not a copy.
  EXPECT_EQ(objName, reinterpret_cast<IPTR>(name));
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(domain, 99u);

  auto *si = static_cast<struct DTSpecialInfo *>(G(o)->SpecialInfo);
  ASSERT_NE(si, nullptr);
  // Taking and releasing the lock shows that creating the object left a working semaphore behind.
  host::Exec()->ObtainSemaphore(&si->si_Lock);
  host::Exec()->ReleaseSemaphore(&si->si_Lock);
  L().intuition->DisposeObject(o);

  // Created without DTA_SourceType, the object must still answer it, with DTST_RAM as the default.
  o = L().intuition->NewObject(nullptr, DATATYPESCLASS, TAG_END);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(L().datatypes->GetDTAttrs(o, DTA_SourceType, &type, TAG_END), 1u);
  EXPECT_EQ(type, DTST_RAM);
  L().intuition->DisposeObject(o);
}

TEST_F(DataTypesClass, SetDTAttrsTakesNominalSizeAndLeavesErrorVariablesAlone) {
  Object *o = Make();
  ASSERT_NE(o, nullptr);
  // Markers again: the addresses of both variables go in as tag data, and a write through them
  // would show.
  LONG level = 77, error = 78;
  EXPECT_EQ(L().datatypes->SetDTAttrs(o, nullptr, nullptr, DTA_NominalHoriz, 320, DTA_NominalVert, 200,
                                      DTA_ErrorLevel, &level, DTA_ErrorNumber, &error, TAG_END),
            0u);
  EXPECT_EQ(level, 77);
  EXPECT_EQ(error, 78);
  IPTR w = 0, h = 0;
  EXPECT_EQ(L().datatypes->GetDTAttrs(o, DTA_NominalHoriz, &w, DTA_NominalVert, &h, TAG_END), 2u);
  EXPECT_EQ(w, 320u);
  EXPECT_EQ(h, 200u);
  L().intuition->DisposeObject(o);
}

TEST_F(DataTypesClass, LayoutSetsTheDomainFromGadgetOrWindow) {
  struct Window win = {};
  win.Width = 200;
  win.Height = 100;
  win.BorderLeft = 4;
  win.BorderTop = 20;
  win.BorderRight = 4;
  win.BorderBottom = 2;
  // Only the window is given; gi_Domain is zeroed and so has no size to offer.
  struct GadgetInfo inWindow = {&win};
  struct GadgetInfo withDomain = {&win};
  withDomain.gi_Domain = {10, 12, 50, 40};
  // The cases show the precedence: the gadget's own size, then a GadgetInfo domain, then the
  // window inside its borders. For the window that is 200 - 4 - 4 = 192 wide and 100 - 20 - 2 = 78
  // high, starting at 4, 20.
  struct {
    const char *what;
    ULONG width, height;
    struct GadgetInfo *gi;
    struct IBox expected;
  } cases[] = {
      {"gadget box, no window", 100, 50, nullptr, {5, 6, 100, 50}},
      {"gadget box wins over window", 100, 50, &inWindow, {5, 6, 100, 50}},
      {"window inside its borders", 0, 0, &inWindow, {4, 20, 192, 78}},
      {"GadgetInfo domain", 0, 0, &withDomain, {10, 12, 50, 40}},
  };
  for (auto &c : cases) {
    Object *o = Make(c.width, c.height);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(L().intuition->IDoMethod(o, GM_LAYOUT, c.gi, 1), 0u) << c.what;
    IPTR domain = 0;
    ASSERT_EQ(L().datatypes->GetDTAttrs(o, DTA_Domain, &domain, TAG_END), 1u) << c.what;
    // The attribute's value is the address of an IBox, so it is read before the object is disposed
    // of.
    auto *box = reinterpret_cast<struct IBox *>(domain);
    EXPECT_EQ(box->Left, c.expected.Left) << c.what;
    EXPECT_EQ(box->Top, c.expected.Top) << c.what;
    EXPECT_EQ(box->Width, c.expected.Width) << c.what;
    EXPECT_EQ(box->Height, c.expected.Height) << c.what;
    L().intuition->DisposeObject(o);
  }
}

TEST_F(DataTypesClass, NotificationReachesTheWindowPortWithTheTagsInOrder) {
  ExecIFace *exec = host::Exec();
  struct MsgPort *port = exec->CreateMsgPort();
  ASSERT_NE(port, nullptr);
  struct Window win = {};
  win.UserPort = port;
  struct GadgetInfo gi = {&win};
  Object *o = Make();
  ASSERT_NE(o, nullptr);

  // Control items are resolved: TAG_IGNORE and TAG_SKIP drop items, TAG_MORE continues.
  struct TagItem more[] = {{DTA_Busy, 0}, {DTA_Sync, 1}, {TAG_END, 0}};
  // GA_ID stays, TAG_IGNORE drops only itself, and TAG_SKIP with 1 drops the title 42 after it.
  // The title 0 stays, and TAG_MORE leads on to the two items of the other list, which makes four.
  struct TagItem tags[] = {{GA_ID, 7},      {TAG_IGNORE, 1}, {TAG_SKIP, 1},
                           {DTA_Title, 42}, {DTA_Title, 0},  {TAG_MORE, reinterpret_cast<IPTR>(more)}};
  const struct TagItem expected[] = {{GA_ID, 7}, {DTA_Title, 0}, {DTA_Busy, 0}, {DTA_Sync, 1}};

  // Counted after the port and object exist, so the difference is the notification alone, which
  // the reply must bring back to nothing.
  long live = host::LiveAllocations();
  L().intuition->IDoMethod(o, OM_NOTIFY, tags, &gi, 0);
  auto *im = reinterpret_cast<struct IntuiMessage *>(exec->GetMsg(port));
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(exec->GetMsg(port), nullptr);
  EXPECT_EQ(im->Class, IDCMP_IDCMPUPDATE);
  auto *got = static_cast<const struct TagItem *>(im->IAddress);
  for (size_t i = 0; i < std::size(expected); i++) {
    EXPECT_EQ(got[i].ti_Tag, expected[i].ti_Tag) << "item " << i;
    EXPECT_EQ(got[i].ti_Data, expected[i].ti_Data) << "item " << i;
  }
  // The expected list has no terminator, so its size is the index where the delivered list must
  // end.
  EXPECT_EQ(got[std::size(expected)].ti_Tag, TAG_END);
  exec->ReplyMsg(&im->ExecMessage);  // frees the message and its tags
  EXPECT_EQ(host::LiveAllocations(), live);

  // Without a window the notification is only recorded.
  L().intuition->IDoMethod(o, OM_NOTIFY, more, nullptr, OPUF_INTERIM);
  // Both notifications are here, the one sent to the port as well, oldest first. Taking them
  // empties the record, so a second call finds none.
  auto recorded = host::TakeNotifications(o);
  ASSERT_EQ(recorded.size(), 2u);
  ASSERT_EQ(recorded[0].tags.size(), std::size(expected));
  // The recorded tags are the resolved ones too, not the list with its control items.
  for (size_t i = 0; i < std::size(expected); i++) EXPECT_EQ(recorded[0].tags[i].ti_Tag, expected[i].ti_Tag);
  EXPECT_EQ(recorded[1].tags.size(), 2u);
  EXPECT_EQ(recorded[1].flags, OPUF_INTERIM);
  EXPECT_TRUE(host::TakeNotifications(o).empty());

  L().intuition->DisposeObject(o);
  exec->DeleteMsgPort(port);
}

}  // namespace
