// iffparse.library's "main" interface.
#pragma once
#include <exec/interfaces.h>
#include <libraries/iffparse.h>

namespace amiga {

struct IFFParseIFace {
  AMIGA_IFACE_BASE
  // Allocates an IFF handle; NULL when out of memory.
  AMIGA_IFACE_FN(struct IFFHandle *, AllocIFF, (), ())
  // Frees an IFF handle (close it first).
  AMIGA_IFACE_FN(void, FreeIFF, (struct IFFHandle * iff), (iff))
  // Makes the handle read or write the DOS file handle in its iff_Stream.
  AMIGA_IFACE_FN(void, InitIFFasDOS, (struct IFFHandle * iff), (iff))
  // Makes the handle read or write the clipboard unit in its iff_Stream.
  AMIGA_IFACE_FN(void, InitIFFasClip, (struct IFFHandle * iff), (iff))
  // Starts reading (IFFF_READ) or writing (IFFF_WRITE) with the handle; 0 or an IFFERR_ code.
  AMIGA_IFACE_FN(LONG, OpenIFF, (struct IFFHandle * iff, LONG rwMode), (iff, rwMode))
  // Ends reading or writing (its stream stays open). The platform's returns nothing; this
  // host's returns 0 or the IFFERR code of a write that did not get out (chunks closed,
  // stream flushed at the close).
  AMIGA_IFACE_FN(LONG, CloseIFF, (struct IFFHandle * iff), (iff))
  // Writing: opens a chunk (or FORM, LIST, CAT with its type) of that ID; the size is filled in at PopChunk when given as IFFSIZE_UNKNOWN. 0 or an IFFERR_ code.
  AMIGA_IFACE_FN(LONG, PushChunk, (struct IFFHandle * iff, LONG type, LONG id, LONG size), (iff, type, id, size))
  // Writing: closes the current chunk, writing its size and pad byte; 0 or an IFFERR_ code.
  AMIGA_IFACE_FN(LONG, PopChunk, (struct IFFHandle * iff), (iff))
  // Writing: adds bytes to the current chunk; returns how many were written, or a negative IFFERR_ code.
  AMIGA_IFACE_FN(LONG, WriteChunkBytes, (struct IFFHandle * iff, CONST_APTR buf, LONG numBytes), (iff, buf, numBytes))
  // Reading: reads bytes of the current chunk; returns how many were read, or a negative IFFERR_ code.
  AMIGA_IFACE_FN(LONG, ReadChunkBytes, (struct IFFHandle * iff, APTR buf, LONG numBytes), (iff, buf, numBytes))
  // Reading: makes ParseIFF stop at chunks of this type and ID.
  AMIGA_IFACE_FN(LONG, StopChunk, (struct IFFHandle * iff, LONG type, LONG id), (iff, type, id))
  // Reading: IFFPARSE_SCAN goes to the next stop chunk (0), or returns IFFERR_EOF at the end or another IFFERR_ code.
  AMIGA_IFACE_FN(LONG, ParseIFF, (struct IFFHandle * iff, LONG control), (iff, control))
  // The chunk being read or written (its ID, type and size), or NULL.
  AMIGA_IFACE_FN(struct ContextNode *, CurrentChunk, (const struct IFFHandle *iff), (iff))
  // The chunk that holds this one, or NULL.
  AMIGA_IFACE_FN(struct ContextNode *, ParentChunk, (const struct ContextNode *cn), (cn))
  // Opens a clipboard unit for an IFF handle; NULL on failure.
  AMIGA_IFACE_FN(struct ClipboardHandle *, OpenClipboard, (LONG unit), (unit))
  // Closes a clipboard unit.
  AMIGA_IFACE_FN(void, CloseClipboard, (struct ClipboardHandle * clip), (clip))
};

}  // namespace amiga
