// The object system: classes, objects and method messages.
#pragma once
#include <exec/lists.h>
#include <utility/hooks.h>
#include <utility/tagitem.h>

namespace amiga {

typedef struct IClass Class;
typedef APTR Object;  // an object is known by the address of its first instance data
typedef CONST_STRPTR ClassID;

struct _Msg {
  ULONG MethodID;
};
typedef struct _Msg *Msg;

// A class's dispatcher, installed as the h_Entry of its cl_Dispatcher hook.
typedef IPTR (*ClassDispatcher)(Class *cl, Object *o, Msg msg);

struct IClass {
  struct Hook cl_Dispatcher;
  ULONG cl_Reserved;
  struct IClass *cl_Super;
  ClassID cl_ID;
  UWORD cl_InstOffset;
  UWORD cl_InstSize;
  IPTR cl_UserData;
  ULONG cl_SubclassCount;
  ULONG cl_ObjectCount;
  ULONG cl_Flags;
  ULONG cl_MemoryPool;
};

enum : ULONG { CLF_INLIST = 1 };

// The record in front of every object.
struct _Object {
  struct MinNode o_Node;
  struct IClass *o_Class;
};

#define _OBJ(o) (reinterpret_cast<::amiga::_Object *>(o))
#define BASEOBJECT(_obj) (reinterpret_cast<::amiga::Object *>(_OBJ(_obj) + 1))
#define _OBJECT(o) (_OBJ(o) - 1)
#define OCLASS(o) (_OBJECT(o)->o_Class)
#define INST_DATA(cl, o) (reinterpret_cast<::amiga::APTR>(reinterpret_cast<::amiga::UBYTE *>(o) + (cl)->cl_InstOffset))

// Methods of the root class.
enum : ULONG {
  OM_Dummy = 0x100,
  OM_NEW = 0x101,
  OM_DISPOSE = 0x102,
  OM_SET = 0x103,
  OM_GET = 0x104,
  OM_ADDTAIL = 0x105,
  OM_REMOVE = 0x106,
  OM_NOTIFY = 0x107,
  OM_UPDATE = 0x108,
  OM_ADDMEMBER = 0x109,
  OM_REMMEMBER = 0x10A,
};

struct GadgetInfo;

// OM_NEW and OM_SET.
struct opSet {
  ULONG MethodID;
  struct TagItem *ops_AttrList;
  struct GadgetInfo *ops_GInfo;
};

// OM_NOTIFY and OM_UPDATE.
struct opUpdate {
  ULONG MethodID;
  struct TagItem *opu_AttrList;
  struct GadgetInfo *opu_GInfo;
  ULONG opu_Flags;
};
enum : ULONG { OPUF_INTERIM = 1 };

// OM_GET.
struct opGet {
  ULONG MethodID;
  ULONG opg_AttrID;
  IPTR *opg_Storage;
};

}  // namespace amiga
