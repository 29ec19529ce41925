// The IFF reader alone, through a dos file handle: bytes as a file, parsed step by step
// into every context with its data read, and the same structure written again through
// the IFF writer. What the writer accepted must parse again to its end.
#include <cstdio>
#include <vector>

#include "harness.h"

namespace {

struct Mirror {
  IFFHandle *iff = nullptr;
  BPTR file = 0;
  bool ok = true;  // every push, write and pop of the copy was accepted
};

IFFHandle *OpenIff(BPTR file, LONG mode) {
  const fuzz::Libraries &l = fuzz::Libs();
  IFFHandle *iff = l.IIFFParse->AllocIFF();
  if (!iff) fuzz::Fail("AllocIFF");
  iff->iff_Stream = (IPTR)file;
  l.IIFFParse->InitIFFasDOS(iff);
  if (l.IIFFParse->OpenIFF(iff, mode) != 0) fuzz::Fail("OpenIFF");
  return iff;
}

// Reads the chunk the parser stands in, in pieces of uneven sizes.
std::vector<UBYTE> ReadChunk(IFFHandle *iff) {
  IFFParseIFace *p = fuzz::Libs().IIFFParse;
  std::vector<UBYTE> bytes;
  static const LONG pieces[] = {1, 7, 64, 3, 4096};
  for (int i = 0;; i++) {
    UBYTE buf[4096];
    const LONG got = p->ReadChunkBytes(iff, buf, pieces[i % 5]);
    if (got < 0) fuzz::Fail("ReadChunkBytes failed inside a chunk");
    if (got == 0) break;
    if (got > pieces[i % 5]) fuzz::Fail("ReadChunkBytes gave more than asked");
    bytes.insert(bytes.end(), buf, buf + got);
  }
  const ContextNode *cn = p->CurrentChunk(iff);
  if (cn->cn_Scan > cn->cn_Size) fuzz::Fail("read beyond the chunk");
  return bytes;
}

// Parses the whole stream; with a mirror, writes what it meets into the copy. Returns the
// result that ended the parse.
LONG Parse(BPTR file, Mirror *copy) {
  IFFParseIFace *p = fuzz::Libs().IIFFParse;
  IFFHandle *iff = OpenIff(file, IFFF_READ);
  LONG rc;
  for (int guard = 0;; guard++) {
    if (guard > 1000000) fuzz::Fail("the parse does not end");
    rc = p->ParseIFF(iff, IFFPARSE_STEP);
    if (rc == IFFERR_EOC) {
      if (copy && copy->ok && p->PopChunk(copy->iff) != 0) copy->ok = false;
      continue;
    }
    if (rc != 0) break;
    const ContextNode *cn = p->CurrentChunk(iff);
    if (!cn) fuzz::Fail("entered a chunk that is not current");
    const bool group = cn->cn_ID == ID_FORM || cn->cn_ID == ID_LIST || cn->cn_ID == ID_CAT || cn->cn_ID == ID_PROP;
    for (const ContextNode *up = p->ParentChunk(cn); up; up = p->ParentChunk(up))
      if (up->cn_Scan > up->cn_Size) fuzz::Fail("a group read beyond its size");
    if (copy && copy->ok && p->PushChunk(copy->iff, group ? cn->cn_Type : 0, cn->cn_ID, IFFSIZE_UNKNOWN) != 0)
      copy->ok = false;
    if (group) continue;
    const std::vector<UBYTE> bytes = ReadChunk(iff);
    if (copy && copy->ok && !bytes.empty() &&
        p->WriteChunkBytes(copy->iff, bytes.data(), (LONG)bytes.size()) != (LONG)bytes.size())
      copy->ok = false;
  }
  if (p->ParseIFF(iff, IFFPARSE_STEP) != rc) fuzz::Fail("the end of a parse is not repeated");
  p->CloseIFF(iff);
  p->FreeIFF(iff);
  return rc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string in = fuzz::ScratchPath(".iff"), out = fuzz::ScratchPath(".copy");
  const fuzz::Libraries &l = fuzz::Libs();
  fuzz::WriteFile(in, data, size);
  BPTR file = l.IDOS->Open(in.c_str(), MODE_OLDFILE);
  if (!file) fuzz::Fail("cannot open the input");

  Mirror copy;
  copy.file = l.IDOS->Open(out.c_str(), MODE_NEWFILE);
  if (!copy.file) fuzz::Fail("cannot open the copy");
  copy.iff = OpenIff(copy.file, IFFF_WRITE);
  Parse(file, &copy);
  l.IDOS->Close(file);
  // A parse that ended cleanly leaves nothing open; one that did not leaves chunks that
  // CloseIFF closes, so the copy is whole either way.
  if (l.IIFFParse->CloseIFF(copy.iff) != 0) copy.ok = false;
  l.IIFFParse->FreeIFF(copy.iff);
  if (!l.IDOS->Close(copy.file)) fuzz::Fail("the copy could not be closed");
  if (!copy.ok) return 0;

  // What the writer accepted is well formed: it parses to its end without an error.
  BPTR again = l.IDOS->Open(out.c_str(), MODE_OLDFILE);
  if (!again) fuzz::Fail("cannot open the copy again");
  const LONG rc2 = Parse(again, nullptr);
  l.IDOS->Close(again);
  if (rc2 != IFFERR_EOF) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "the copy does not parse to its end: %ld", (long)rc2);
    fuzz::Fail(msg);
  }
  return 0;
}
