// Image files beside the document, read through dos once their real path is checked.
#include "image_files.h"
#include <climits>

namespace {

// The real path of name, or empty.
std::string real_path(const char *name) {
  char resolved[PATH_MAX];
  return INewlib->realpath(name, resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// Resolves the document's folder once. With a null or empty name, or a folder that cannot be
// resolved, folder_ stays empty and read() refuses every path.
DocumentFiles::DocumentFiles(ClassBase *base, const char *document_name) : base_(base) {
  if (!document_name || !document_name[0]) return;
  const std::string name = document_name;
  const size_t slash = name.rfind('/');
  // "art/a.svg" gives "art", "a.svg" gives "." and "/a.svg" gives "/".
  folder_ = real_path(slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash).c_str());
}

bool DocumentFiles::read(const std::string &path, size_t max_bytes, std::string &bytes, std::string &why) {
  if (folder_.empty()) {
    why = "an image file, which this document may not read";
    return false;
  }
  // The closing slash keeps folder "/a/doc" from matching "/a/docs/x.png"; the root already ends
  // in one.
  const std::string inside = folder_ == "/" ? folder_ : folder_ + "/";
  const std::string real = real_path((inside + path).c_str());
  if (real.empty()) {
    why = "an image file that cannot be found";
    return false;
  }
  // Compared after resolving, so ".." and links count by where they lead. The size test refuses
  // the root folder itself.
  if (real.compare(0, inside.size(), inside) != 0 || real.size() == inside.size()) {
    why = "an image outside the document's folder";
    return false;
  }
  // The checked name is the one opened, not the name the document gave.
  BPTR file = base_->IDOS->Open(real.c_str(), MODE_OLDFILE);
  if (!file) {
    why = "an image file that cannot be opened";
    return false;
  }
  bool ok = false;
  if (struct ExamineData *exam = base_->IDOS->ExamineObjectTags(EX_FileHandleInput, file, TAG_END)) {
    // Copied out first, because exam is gone after FreeDosObject.
    const bool plain = exam->Type == FSO_TYPE_FILE;
    const UQUAD size = exam->FileSize;
    base_->IDOS->FreeDosObject(DOS_EXAMINEDATA, exam);
    if (!plain) {
      why = "an image file that cannot be opened";
    } else if (size > max_bytes) {
      why = "images past the document's limit of bytes";
    } else {
      bytes.resize(size);
      const LONG got = size ? base_->IDOS->Read(file, bytes.data(), static_cast<LONG>(size)) : 0;
      // An empty file succeeds without a Read; a short read fails, and a negative result is caught
      // before the unsigned cast.
      ok = got >= 0 && static_cast<UQUAD>(got) == size;
      if (!ok) why = "an image file that cannot be read";
    }
  } else {
    why = "an image file that cannot be opened";
  }
  base_->IDOS->Close(file);
  return ok;
}
