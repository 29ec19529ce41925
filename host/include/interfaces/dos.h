// dos.library's "main" interface.
#pragma once
#include <dos/dos.h>
#include <exec/interfaces.h>

struct DOSIFace {
  AMIGA_IFACE_BASE
  AMIGA_IFACE_FN(BPTR, Open, (CONST_STRPTR name, LONG mode), (name, mode))
  AMIGA_IFACE_FN(LONG, Close, (BPTR file), (file))
  AMIGA_IFACE_FN(LONG, Read, (BPTR file, APTR buffer, LONG length), (file, buffer, length))
  AMIGA_IFACE_FN(LONG, Write, (BPTR file, CONST_APTR buffer, LONG length), (file, buffer, length))
  AMIGA_IFACE_FN(LONG, FlushFile, (BPTR file), (file))
  AMIGA_IFACE_FN(LONG, ChangeFilePosition, (BPTR file, QUAD position, LONG mode), (file, position, mode))
  AMIGA_IFACE_FN(QUAD, GetFilePosition, (BPTR file), (file))
  AMIGA_IFACE_FN(struct ExamineData *, ExamineObject, (const struct TagItem *tags), (tags))
  AMIGA_IFACE_FN(void, FreeDosObject, (ULONG type, APTR object), (type, object))
  AMIGA_IFACE_FN(LONG, SetIoErr, (LONG code), (code))
  AMIGA_IFACE_FN(LONG, IoErr, (), ())
  AMIGA_IFACE_FN(BPTR, Input, (), ())
  AMIGA_IFACE_FN(BPTR, Output, (), ())
  AMIGA_IFACE_FN(LONG, Fault, (LONG code, CONST_STRPTR header, STRPTR buffer, LONG length), (code, header, buffer, length))
  AMIGA_IFACE_FN(LONG, GetSegListInfo, (BPTR seglist, const struct TagItem *tags), (seglist, tags))

  template <class... A> struct ExamineData *ExamineObjectTags(A... tags) {
    amiga::TagArray t(tags...);
    return ExamineObject(t.items);
  }
  template <class... A> LONG GetSegListInfoTags(BPTR seglist, A... tags) {
    amiga::TagArray t(tags...);
    return GetSegListInfo(seglist, t.items);
  }
};
