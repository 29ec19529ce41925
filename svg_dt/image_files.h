// The files that a document's <image> elements name, read for the front end.
#pragma once
#include <string>
#include "class.h"
#include "front/front.h"

// Files of the document's folder and below: opened through dos, and only when their real
// path (every link resolved) lies inside the real path of the document's folder, so that
// neither ".." nor a link leads out of it. A document without a name (read from memory or
// the clipboard) reads no files.
struct DocumentFiles : front::ImageFiles {
  DocumentFiles(ClassBase *base, const char *document_name);
  bool read(const std::string &path, size_t max_bytes, std::string &bytes, std::string &why) override;

 private:
  ClassBase *base_;
  std::string folder_;  // the folder's real path; empty when there is none to read from
};
