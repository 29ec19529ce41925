// The drawing class's dispatcher as an application and its subclasses meet it: routing,
// attributes, refreshes after changes, and layout with its notifications.
#include <interfaces/graphics.h>
#include <interfaces/layers.h>
#include "fixture.h"

namespace {

// Records what reaches the root class "datatypesclass" from the drawing class.
std::vector<ULONG> reachedRoot;
// The root class's own entry, saved in SetUp. recordRoot forwards to it, so it must be set before
// recordRoot is put in place.
HOOKFUNC rootEntry;
// Notes the method before forwarding it, so the list is in order of arrival even when a method
// sends others on its way.
IPTR recordRoot(Class *cl, Object *o, Msg msg) {
  reachedRoot.push_back(msg->MethodID);
  return reinterpret_cast<ClassDispatcher>(rootEntry)(cl, o, msg);
}

// Puts recordRoot in front of the root class and provides a 64 x 48 bitmap with one layer, so that
// tests can see both what is passed up and what is drawn.
class Dispatcher : public Classes {
 protected:
  ClassLibrary drawing;
  Class *root = nullptr;
  GraphicsIFace *IGraphics = nullptr;
  LayersIFace *ILayers = nullptr;
  BitMap *bm = nullptr;
  Layer *layer = nullptr;
  Window win = {};
  GadgetInfo gi = {};

  void SetUp() override {
    Classes::SetUp();
    drawing = classLibrary("datatypes/drawing.datatype");
    ASSERT_NE(drawing.cl, nullptr);
    root = IIntuition->FindClass(DATATYPESCLASS);
    ASSERT_NE(root, nullptr);
    rootEntry = root->cl_Dispatcher.h_Entry;
    // The class is shared, so this catches the messages to every object below it until TearDown
    // restores the entry.
    root->cl_Dispatcher.h_Entry = reinterpret_cast<HOOKFUNC>(recordRoot);
    reachedRoot.clear();
    IGraphics = platform<GraphicsIFace>("graphics.library");
    ILayers = platform<LayersIFace>("layers.library");
    bm = IGraphics->AllocBitMap(64, 48);
    // Rectangle corners are inclusive: 63 and 47 cover the whole bitmap.
    Rectangle all = {0, 0, 63, 47};
    layer = ILayers->CreateLayer(bm, &all);
    win.Width = 64, win.Height = 48, win.RPort = layer->rp, win.WLayer = layer;
    gi.gi_Window = &win, gi.gi_RastPort = layer->rp, gi.gi_Layer = layer;
    // Drops notifications left from before, so that a test counts only its own.
    host::TakeNotifications();
  }
  void TearDown() override {
    // The real entry goes back first, so nothing after this test is recorded. The layer is deleted
    // before the bitmap it draws into.
    root->cl_Dispatcher.h_Entry = rootEntry;
    if (layer) ILayers->DeleteLayer(layer);
    if (bm) IGraphics->FreeBitMap(bm);
    Classes::TearDown();
  }
  // The id 7 comes back as the first tag of the layout notifications.
  Object *newDrawing(const char *name = nullptr) {
    return IIntuition->NewObject(drawing.cl, nullptr, DTA_Name, name, GA_ID, 7, TAG_END);
  }
  IPTR send(Object *o, void *msg) { return IIntuition->IDoMethodA(o, static_cast<Msg>(msg)); }
  // The mask removes the top byte, leaving red, green and blue: white reads 0xffffff.
  ULONG pixel(int x, int y) { return IGraphics->ReadPixelColor(layer->rp, (WORD)x, (WORD)y) & 0xffffff; }
  // Keeps the order of the tags, so comparisons check the order too.
  static std::vector<std::pair<Tag, IPTR>> tags(const host::Notification &n) {
    std::vector<std::pair<Tag, IPTR>> t;
    for (const TagItem &ti : n.tags) t.push_back({ti.ti_Tag, ti.ti_Data});
    return t;
  }
};

TEST_F(Dispatcher, RoutesItsOwnMethodsAndPassesTheRestUp) {
  Object *o = newDrawing();
  ASSERT_NE(o, nullptr);
  // Making the object has already sent OM_NEW to the root; only what follows counts.
  reachedRoot.clear();

  // The numbers are left, right, top, bottom: the header read below has 0 and 200 across, 10 and
  // 110 down.
  struct ddtSize size = {DDTM_SETSIZE, 0, 200, 10, 110};
  struct ddtAttr attr = {DDTM_ADDATTR, DDTAT_COLOURS, DRAWING_NOCOLOUR, 0xff0000};
  struct ddtPolygon move = {DDTM_ADDPOLY, DDTP_MOVE, 1, 2, 0, 0, 0, 0};
  // This attribute type and the step type 9 below are unknown to the class, yet both are recorded,
  // not rejected.
  struct ddtAttr odd = {DDTM_ADDATTR, 5, 1, 2};
  struct ddtPolygon bad = {DDTM_ADDPOLY, 9, 0, 0, 0, 0, 0, 0};
  struct gpRender render = {GM_RENDER, nullptr, nullptr, GREDRAW_REDRAW};
  for (void *m : {(void *)&size, (void *)&attr, (void *)&move, (void *)&odd, (void *)&bad, (void *)&render})
    EXPECT_EQ(send(o, m), 0u);
  std::string out = tempFile("", ".dr2d");
  BPTR fh = IDOS->Open(out.c_str(), MODE_NEWFILE);
  struct dtWrite write = {DTM_WRITE, nullptr, fh, DTWM_RAW, nullptr};
  // DTM_WRITE answers 1 for success, unlike the methods above, which answer 0.
  EXPECT_EQ(send(o, &write), 1u);
  IDOS->Close(fh);
  EXPECT_TRUE(reachedRoot.empty()) << "drawing methods, GM_RENDER and DTM_WRITE stay in the class";

  // Colours are printed in hex, so DRAWING_NOCOLOUR shows as 1000000.
  EXPECT_EQ(recordLines(o), (std::vector<std::string>{"attr 0 1000000 ff0000", "move 1 2", "attr 5 1 2", "step 9"}));
  IPTR header = 0;
  EXPECT_EQ(IIntuition->GetAttr(DDTA_Header, o, &header), 1u);
  const ddtHeader *h = reinterpret_cast<ddtHeader *>(header);
  EXPECT_EQ((std::vector<float>{h->ddth_XLeft, h->ddth_YTop, h->ddth_XRight, h->ddth_YBot}),
            (std::vector<float>{0, 10, 200, 110}));

  struct _Msg proc = {DTM_PROCLAYOUT};
  send(o, &proc);
  IPTR domain = 0;
  IIntuition->GetAttr(DTA_Domain, o, &domain);
  // The list was not cleared after the drawing methods, so this also proves that reading
  // DDTA_Header stayed in the class while DTA_Domain went up.
  EXPECT_EQ(reachedRoot, (std::vector<ULONG>{DTM_PROCLAYOUT, OM_GET}));
  IIntuition->DisposeObject(o);
}

TEST_F(Dispatcher, ARecordThePoolCannotHoldIsLeftOut) {
  Object *o = newDrawing();
  struct ddtPolygon steps[] = {{DDTM_ADDPOLY, DDTP_MOVE, 1, 1, 0, 0, 0, 0},
                               {DDTM_ADDPOLY, DDTP_LINE, 2, 2, 0, 0, 0, 0},
                               {DDTM_ADDPOLY, DDTP_LINE, 3, 3, 0, 0, 0, 0}};
  // The number says which of the coming allocations fails: 1 is the next one, 2 the one after it,
  // 0 none.
  host::FailAllocation(1);  // the node of the first step
  EXPECT_EQ(send(o, &steps[0]), 0u);
  host::FailAllocation(2);  // the copy of the second step
  EXPECT_EQ(send(o, &steps[1]), 0u);
  host::FailAllocation(0);
  EXPECT_EQ(send(o, &steps[2]), 0u);
  // Neither failed step leaves half a record, and the third is kept although the move before it is
  // gone.
  EXPECT_EQ(recordLines(o), (std::vector<std::string>{"line 3 3"}));
  IPTR lost = 0;
  EXPECT_EQ(IIntuition->GetAttr(DDTA_Incomplete, o, &lost), 1u);
  // The steps themselves answered 0 as usual, so this count is the only sign of the loss.
  EXPECT_EQ(lost, 2u);
  IIntuition->DisposeObject(o);
}

// A save onto a device that takes no data (a full disk) reports its failure.
TEST_F(Dispatcher, ASaveThatCannotBeWrittenFails) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this machine";
  Object *o = newDrawing("full");
  struct ddtAttr attr = {DDTM_ADDATTR, DDTAT_COLOURS, DRAWING_NOCOLOUR, 0xff0000};
  struct ddtPolygon steps[] = {{DDTM_ADDPOLY, DDTP_MOVE, 1, 1, 0, 0, 0, 0}, {DDTM_ADDPOLY, DDTP_END, 0, 0, 0, 0, 0, 0}};
  send(o, &attr);
  for (auto &s : steps) send(o, &s);
  // Linux lets this device be opened but fails writes to it for lack of space, so the error comes
  // during the save and not at the open.
  BPTR fh = IDOS->Open("/dev/full", MODE_NEWFILE);
  ASSERT_NE(fh, ZERO);
  struct dtWrite write = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
  EXPECT_EQ(send(o, &write), 0u);
  // Close answers 0 for failure here, so the error shows a second time.
  EXPECT_EQ(IDOS->Close(fh), 0);
  IIntuition->DisposeObject(o);
}

TEST_F(Dispatcher, AnswersItsFiveAttributes) {
  Object *o = newDrawing();
  IPTR value = 1;
  for (ULONG attr : {(ULONG)DTA_Title, (ULONG)DTA_Name, (ULONG)DTA_ObjName}) {
    EXPECT_EQ(IIntuition->GetAttr(attr, o, &value), 1u);
    EXPECT_EQ(value, 0u) << "no name given";
  }
  EXPECT_EQ(IIntuition->GetAttr(DTA_Methods, o, &value), 1u);
  const ULONG *m = reinterpret_cast<const ULONG *>(value);
  // Nine entries with the end mark ~0, which has to be in its place for a caller to know where to
  // stop.
  EXPECT_EQ(std::vector<ULONG>(m, m + 9), (std::vector<ULONG>{OM_NEW, OM_DISPOSE, OM_GET, OM_SET, OM_UPDATE,
                                                               GM_LAYOUT, GM_RENDER, DTM_WRITE, ~0u}));
  // At most the OM_NEW of the object's creation; none of the four reads was passed up.
  EXPECT_TRUE(reachedRoot.empty() || reachedRoot == std::vector<ULONG>{OM_NEW});
  IIntuition->DisposeObject(o);
}

// What a loader tells about its source: cut short, and what the drawing leaves out (a copy
// of the text is kept, so the loader's own buffer may go).
TEST_F(Dispatcher, KeepsWhatALoaderSaysOfItsSource) {
  Object *o = newDrawing();
  IPTR value = 1;
  for (ULONG attr : {(ULONG)DDTA_CutShort, (ULONG)DDTA_NotDrawn, (ULONG)DDTA_DrawnCut, (ULONG)DDTA_DrawnCutPoints}) {
    EXPECT_EQ(IIntuition->GetAttr(attr, o, &value), 1u);
    EXPECT_EQ(value, 0u);
  }
  char text[] = "3 text elements, 1 pattern";
  IIntuition->SetAttrs(o, DDTA_CutShort, TRUE, DDTA_NotDrawn, text, TAG_END);
  // Changes the caller's buffer after the call; the old first letter must still be there.
  text[0] = '9';
  IIntuition->GetAttr(DDTA_CutShort, o, &value);
  EXPECT_EQ(value, 1u);
  IIntuition->GetAttr(DDTA_NotDrawn, o, &value);
  EXPECT_STREQ(reinterpret_cast<const char *>(value), "3 text elements, 1 pattern");
  IIntuition->SetAttrs(o, DDTA_NotDrawn, "", TAG_END);
  IIntuition->GetAttr(DDTA_NotDrawn, o, &value);
  // An empty text is answered as a null pointer, not as a pointer to an empty string.
  EXPECT_EQ(value, 0u) << "an empty list means everything is drawn";
  IIntuition->DisposeObject(o);
}

TEST_F(Dispatcher, NameChangeRedrawsADirectInstanceAndForwardsUpdates) {
  Object *o = newDrawing("first");
  struct ddtSize size = {DDTM_SETSIZE, 0, 10, 0, 10};
  send(o, &size);
  IIntuition->SetAttrs(o, GA_Left, 0, GA_Top, 0, GA_Width, 20, GA_Height, 20, TAG_END);
  struct gpLayout lay = {GM_LAYOUT, &gi, 0};
  send(o, &lay);  // not the first layout: nothing drawn yet
  // Makes sure the pixel is not white yet, or the check after the name change would prove nothing.
  EXPECT_NE(pixel(5, 5), 0xffffffu);
  host::TakeNotifications();

  TagItem name[] = {{DTA_Name, (IPTR) "second"}, {TAG_END, 0}};
  struct opSet set = {OM_SET, name, &gi};
  // The object redraws itself through gi and answers 0, so the caller has nothing left to refresh.
  EXPECT_EQ(send(o, &set), 0u);
  EXPECT_EQ(pixel(5, 5), 0xffffffu) << "the box is redrawn (cleared to white)";
  IPTR title = 0;
  IIntuition->GetAttr(DTA_Title, o, &title);
  EXPECT_STREQ(reinterpret_cast<const char *>(title), "second");

  struct opUpdate update = {OM_UPDATE, name, &gi, OPUF_INTERIM};
  EXPECT_EQ(send(o, &update), 0u);
  auto notes = host::TakeNotifications(o);
  // The queue was emptied before the OM_SET, so one notification in all means that OM_SET sent
  // none and OM_UPDATE sent this one.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(tags(notes[0]), (std::vector<std::pair<Tag, IPTR>>{{DTA_Name, (IPTR)name[0].ti_Data}}));
  // The update came with OPUF_INTERIM, but the notification goes out without it.
  EXPECT_EQ(notes[0].flags, 0u);

  TagItem nothing[] = {{TAG_END, 0}};
  struct opSet none = {OM_SET, nothing, &gi};
  EXPECT_EQ(send(o, &none), 0u);
  IIntuition->DisposeObject(o);
}

TEST_F(Dispatcher, NameChangeOnASubclassObjectCountsAndDrawsNothing) {
  ClassLibrary svg = classLibrary("datatypes/svg.datatype");
  Object *o = IIntuition->NewObject(svg.cl, nullptr, DTA_SourceType, DTST_RAM, TAG_END);
  ASSERT_NE(o, nullptr);
  TagItem name[] = {{DTA_Name, (IPTR) "sub"}, {TAG_END, 0}};
  struct opSet set = {OM_SET, name, &gi};
  // In BOOPSI a non-zero answer to OM_SET asks for a refresh; here the drawing is left to the
  // subclass or its caller.
  EXPECT_EQ(send(o, &set), 1u);  // one name taken, nothing changed for the root class
  EXPECT_EQ(pixel(5, 5), 0u) << "nothing drawn";
  IIntuition->DisposeObject(o);
}

TEST_F(Dispatcher, LayoutTakesTheDomainDrawsOnceAndNotifies) {
  Object *o = newDrawing("pic");
  struct ddtSize size = {DDTM_SETSIZE, 0, 10, 0, 10};
  struct ddtAttr red = {DDTM_ADDATTR, DDTAT_COLOURS, DRAWING_NOCOLOUR, 0xff0000};
  struct ddtPolygon steps[] = {{DDTM_ADDPOLY, DDTP_MOVE, 0, 0, 0, 0, 0, 0},
                               {DDTM_ADDPOLY, DDTP_LINE, 10, 0, 0, 0, 0, 0},
                               {DDTM_ADDPOLY, DDTP_LINE, 10, 10, 0, 0, 0, 0},
                               {DDTM_ADDPOLY, DDTP_LINE, 0, 10, 0, 0, 0, 0},
                               {DDTM_ADDPOLY, DDTP_CLOSE, 0, 0, 0, 0, 0, 0}};
  send(o, &size);
  send(o, &red);
  for (auto &s : steps) send(o, &s);
  IIntuition->SetAttrs(o, GA_Left, 4, GA_Top, 6, GA_Width, 30, GA_Height, 20, TAG_END);
  host::TakeNotifications();

  struct gpLayout first = {GM_LAYOUT, &gi, 1};
  // The last field marks the first layout. The box is taken from the GA_ attributes set above: its
  // corner is at (4, 6), so (10, 10) is inside it and (2, 2) outside.
  send(o, &first);
  DrawingData *d = records(o);
  EXPECT_EQ((std::vector<int>{d->dd_Box.Left, d->dd_Box.Top, d->dd_Box.Width, d->dd_Box.Height}),
            (std::vector<int>{4, 6, 30, 20}));
  EXPECT_EQ(pixel(10, 10), 0xff0000u) << "the first layout draws";
  EXPECT_EQ(pixel(2, 2), 0u) << "outside the box nothing is drawn";

  auto notes = host::TakeNotifications(o);
  ASSERT_EQ(notes.size(), 2u);
  // Compared as a pointer: the title tag must carry the object's own name string, not a copy.
  const IPTR name = reinterpret_cast<IPTR>(d->dd_Name);
  // Busy is switched on before the drawing and off after it, together with the title and the
  // request to refresh.
  EXPECT_EQ(tags(notes[0]), (std::vector<std::pair<Tag, IPTR>>{{GA_ID, 7}, {DTA_Busy, 1}}));
  EXPECT_EQ(tags(notes[1]),
            (std::vector<std::pair<Tag, IPTR>>{{GA_ID, 7}, {DTA_Title, name}, {DTA_Busy, 0}, {DTA_Sync, 1}}));

  // A later layout stores the new box and draws nothing itself.
  IGraphics->SetRPAttrs(layer->rp, RPTAG_APenColor, 0xff00ff00, TAG_END);
  // Paints everything green, so that drawing by the second layout would show at (10, 10).
  IGraphics->RectFill(layer->rp, 0, 0, 63, 47);
  IIntuition->SetAttrs(o, GA_Width, 40, TAG_END);
  struct gpLayout again = {GM_LAYOUT, &gi, 0};
  send(o, &again);
  // The new width reaches the box through the layout, which stores it even when it draws nothing.
  EXPECT_EQ(d->dd_Box.Width, 40);
  EXPECT_EQ(pixel(10, 10), 0x00ff00u);
  IIntuition->DisposeObject(o);
}

}  // namespace
