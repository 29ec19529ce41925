// The C API's drawing: a drawing object of the class libraries with the libraries it was
// opened through, and the errors of the API as codes with a message for the thread.
#pragma once
#include <mutex>
#include <string>
#include <drawdt/drawdt.h>
#include "session.h"

struct drawdt_drawing {
  std::mutex lock;  // one call at a time on this drawing
  Session s;
  Object *o = nullptr;
  bool classic = false;
  int memoryFile = -1;  // the memory source, open while the object lives
  std::string name;     // the object's name (DTA_Name is kept by pointer)
  float left = 0, top = 0, right = 0, bottom = 0;
  int nominalWidth = 0, nominalHeight = 0;
};

namespace drawdt_api {

// Sets the calling thread's message and returns the code.
int fail(int code, const std::string &message);

// The lock held while libraries are opened and objects made or disposed of.
std::mutex &library_lock();

}  // namespace drawdt_api
