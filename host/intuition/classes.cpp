// Classes and objects: the class registry, rootclass, and sending methods.
#include "../dos/dos_private.h"
#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include <host/host.h>
#include <interfaces/exec.h>

#include "intuition/objects.h"

namespace host::intui {
IPTR GadgetClassDispatch(Class *cl, Object *o, Msg msg);
ULONG GadgetClassInstSize();
}  // namespace host::intui

namespace {

using namespace host::intui;

// Instance data of each class starts on a pointer boundary, so that a class whose
// superclass has an odd-sized record still gets aligned fields.
constexpr ULONG kInstAlign = sizeof(IPTR);

// Owns the text that cl.cl_ID points to, so the ID lives as long as the class does.
struct ClassRecord {
  IClass cl{};
  std::string id;
  bool builtin = false;
};

// The lock guards the list, the class flags and the subclass and object counts. It is not
// recursive, so no dispatcher may run while it is held: rootclass takes it itself.
struct Registry {
  std::mutex lock;
  std::list<ClassRecord> classes;  // a list, so class addresses stay put
  Class *root = nullptr;
  Class *gadget = nullptr;
  Class *datatypes = nullptr;
};

IPTR RootClassDispatch(Class *cl, Object *o, Msg msg);

// The caller holds the lock. Classes without CLF_INLIST are passed over, so a class stays
// unfindable by ID until AddClass.
Class *FindLocked(Registry &r, ClassID id) {
  if (!id) return nullptr;
  for (auto &rec : r.classes)
    if ((rec.cl.cl_Flags & CLF_INLIST) && rec.cl.cl_ID && std::strcmp(rec.cl.cl_ID, id) == 0) return &rec.cl;
  return nullptr;
}

// Compares addresses only, so a null or unknown pointer is never dereferenced and simply gives
// null.
ClassRecord *RecordOf(Registry &r, Class *cl) {
  for (auto &rec : r.classes)
    if (&rec.cl == cl) return &rec;
  return nullptr;
}

Class *MakeLocked(Registry &r, ClassID id, Class *super, ULONG instSize) {
  if (id && FindLocked(r, id)) return nullptr;  // public IDs are unique
  ULONG offset = 0;
  // Rounds the end of the superclass's data up to the next boundary: with an 8-byte IPTR, offset 0
  // and size 10 give (0 + 10 + 7) / 8 * 8 = 16.
  if (super) offset = (super->cl_InstOffset + super->cl_InstSize + kInstAlign - 1) / kInstAlign * kInstAlign;
  // Offset and size are stored in UWORD fields, so a larger sum would be cut off.
  if (offset + instSize > 0xFFFF) return nullptr;
  ClassRecord &rec = r.classes.emplace_back();
  if (id) {
    // Copied after the record is in the list, because cl_ID must point into the string at its
    // final place.
    rec.id = id;
    rec.cl.cl_ID = rec.id.c_str();
  }
  rec.cl.cl_Super = super;
  rec.cl.cl_InstOffset = static_cast<UWORD>(offset);
  rec.cl.cl_InstSize = static_cast<UWORD>(instSize);
  if (super) super->cl_SubclassCount++;
  return &rec.cl;
}

// Takes the registry as a parameter because it runs while Reg() is still initialising its static,
// where calling Reg() again would re-enter that.
Class *MakeBuiltin(Registry &r, ClassID id, Class *super, ULONG instSize, ClassDispatcher d) {
  Class *cl = MakeLocked(r, id, super, instSize);
  cl->cl_Dispatcher.h_Entry = reinterpret_cast<HOOKFUNC>(d);
  cl->cl_Flags |= CLF_INLIST;
  RecordOf(r, cl)->builtin = true;
  return cl;
}

Registry &Reg() {
  // Never destroyed: classes may be freed by libraries unloading at exit.
  static Registry *r = [] {
    auto *reg = new Registry;
    // Superclasses come first, since each later class computes its instance offset from the one
    // before it.
    reg->root = MakeBuiltin(*reg, "rootclass", nullptr, 0, RootClassDispatch);
    reg->gadget = MakeBuiltin(*reg, "gadgetclass", reg->root, GadgetClassInstSize(), GadgetClassDispatch);
    reg->datatypes = MakeBuiltin(*reg, "datatypesclass", reg->gadget, host::dt::DataTypesClassInstSize(),
                                 host::dt::DataTypesClassDispatch);
    return reg;
  }();
  return *r;
}

// rootclass: allocates and frees the whole object; every other method does nothing.
IPTR RootClassDispatch(Class *cl, Object *o, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // o is the class being instantiated, the object's true class.
      Class *trueClass = reinterpret_cast<Class *>(o);
      // The true class's offset already covers the data of all its superclasses, so one block
      // holds the header and every class's part.
      ULONG size = sizeof(struct _Object) + trueClass->cl_InstOffset + trueClass->cl_InstSize;
      auto *head = static_cast<struct _Object *>(host::Exec()->AllocVecTags(size, AVT_ClearWithValue, 0));
      if (!head) {
        host::detail::ThreadIoErr() = ERROR_NO_FREE_STORE;
        return 0;
      }
      head->o_Class = trueClass;
      {
        std::lock_guard<std::mutex> g(Reg().lock);
        trueClass->cl_ObjectCount++;
      }
      return reinterpret_cast<IPTR>(BASEOBJECT(head));
    }
    case OM_DISPOSE: {
      {
        // Counted down before FreeVec, because the class pointer sits in the header being freed.
        std::lock_guard<std::mutex> g(Reg().lock);
        OCLASS(o)->cl_ObjectCount--;
      }
      host::Exec()->FreeVec(_OBJECT(o));
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

namespace host::intui {

// Runs the dispatcher of cl, which need not be the object's own class. MakeClass leaves h_Entry
// empty, so until its creator sets it, NewObject on that class returns null.
IPTR Dispatch(Class *cl, Object *o, Msg msg) {
  if (!cl || !cl->cl_Dispatcher.h_Entry || !msg) return 0;
  return reinterpret_cast<ClassDispatcher>(cl->cl_Dispatcher.h_Entry)(cl, o, msg);
}

Class *FindPublicClass(ClassID id) {
  Registry &r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  return FindLocked(r, id);
}

Object *NewObject(Class *cl, ClassID id, const struct TagItem *tags) {
  if (!cl) cl = FindPublicClass(id);
  if (!cl) return nullptr;
  struct opSet m = {OM_NEW, const_cast<struct TagItem *>(tags), nullptr};
  // No object exists yet, so the class travels in its place; rootclass reads the size to allocate
  // from it.
  return reinterpret_cast<Object *>(Dispatch(cl, reinterpret_cast<Object *>(cl), reinterpret_cast<Msg>(&m)));
}

void DisposeObject(Object *o) {
  if (!o) return;
  struct _Msg m = {OM_DISPOSE};
  // Starts at the object's true class; the memory goes only when the message reaches rootclass.
  Dispatch(OCLASS(o), o, &m);
}

IPTR DoMethod(Object *o, Msg msg) { return o ? Dispatch(OCLASS(o), o, msg) : 0; }

bool IsInstanceOf(Object *o, Class *cl) {
  if (!o) return false;
  for (Class *c = OCLASS(o); c; c = c->cl_Super)
    if (c == cl) return true;
  return false;
}

Class *DataTypesClass() { return Reg().datatypes; }

// The intuition calls that manage classes.

Class *MakeClass(ClassID id, ClassID superId, Class *superPtr, ULONG instSize, ULONG flags) {
  Registry &r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  Class *super = superPtr ? superPtr : FindLocked(r, superId);
  if (!super) return nullptr;
  return MakeLocked(r, id, super, instSize);
}

void AddClass(Class *cl) {
  if (!cl) return;
  Registry &r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  // The ID is checked again because MakeClass compares only with listed classes, so two unlisted
  // ones can share an ID; the second then stays unlisted.
  if (cl->cl_ID && !FindLocked(r, cl->cl_ID)) cl->cl_Flags |= CLF_INLIST;
}

BOOL FreeClass(Class *cl) {
  Registry &r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  ClassRecord *rec = RecordOf(r, cl);
  // The null record is tested first, so cl is read only once it is known to be registered.
  if (!rec || rec->builtin || cl->cl_ObjectCount || cl->cl_SubclassCount) return FALSE;
  // Must precede the removal, which destroys the record that cl lives in.
  if (cl->cl_Super) cl->cl_Super->cl_SubclassCount--;
  r.classes.remove_if([cl](const ClassRecord &c) { return &c.cl == cl; });
  return TRUE;
}

}  // namespace host::intui
