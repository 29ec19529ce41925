// iffparse.library's "main" interface.
#pragma once
#include <exec/interfaces.h>
#include <libraries/iffparse.h>

struct IFFParseIFace {
  AMIGA_IFACE_BASE
  AMIGA_IFACE_FN(struct IFFHandle *, AllocIFF, (), ())
  AMIGA_IFACE_FN(void, FreeIFF, (struct IFFHandle * iff), (iff))
  AMIGA_IFACE_FN(void, InitIFFasDOS, (struct IFFHandle * iff), (iff))
  AMIGA_IFACE_FN(void, InitIFFasClip, (struct IFFHandle * iff), (iff))
  AMIGA_IFACE_FN(LONG, OpenIFF, (struct IFFHandle * iff, LONG rwMode), (iff, rwMode))
  // The platform's returns nothing; this host's returns 0 or the IFFERR code of a write
  // that did not get out (chunks closed, stream flushed at the close).
  AMIGA_IFACE_FN(LONG, CloseIFF, (struct IFFHandle * iff), (iff))
  AMIGA_IFACE_FN(LONG, PushChunk, (struct IFFHandle * iff, LONG type, LONG id, LONG size), (iff, type, id, size))
  AMIGA_IFACE_FN(LONG, PopChunk, (struct IFFHandle * iff), (iff))
  AMIGA_IFACE_FN(LONG, WriteChunkBytes, (struct IFFHandle * iff, CONST_APTR buf, LONG numBytes), (iff, buf, numBytes))
  AMIGA_IFACE_FN(LONG, ReadChunkBytes, (struct IFFHandle * iff, APTR buf, LONG numBytes), (iff, buf, numBytes))
  AMIGA_IFACE_FN(LONG, StopChunk, (struct IFFHandle * iff, LONG type, LONG id), (iff, type, id))
  AMIGA_IFACE_FN(LONG, ParseIFF, (struct IFFHandle * iff, LONG control), (iff, control))
  AMIGA_IFACE_FN(struct ContextNode *, CurrentChunk, (const struct IFFHandle *iff), (iff))
  AMIGA_IFACE_FN(struct ContextNode *, ParentChunk, (const struct ContextNode *cn), (cn))
  AMIGA_IFACE_FN(struct ClipboardHandle *, OpenClipboard, (LONG unit), (unit))
  AMIGA_IFACE_FN(void, CloseClipboard, (struct ClipboardHandle * clip), (clip))
};
