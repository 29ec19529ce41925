/*
 * Builds message text without shared state: names are escaped byte by byte, and error numbers get
 * fixed wording or else the C library's, recased to match.
 */
#include "messages.h"
#include <cerrno>
#include <cstdio>
#include <cstring>

std::string shown(const std::string &name) {
  std::string out;
  out.reserve(name.size());
  // Unsigned, so the bytes of UTF-8 letters (0x80 and up) pass the test below unchanged instead of
  // counting as negative.
  for (unsigned char c : name) {
    if (c >= 0x20 && c != 0x7f) {
      out += char(c);
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case 0x1b: out += "\\e"; break;
      default: {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
      }
    }
  }
  return out;
}

std::string reason(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return "disk is full";
    case ENOENT: return "no such file";
    case EISDIR: return "is a folder";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOMEM: return "out of memory";
    case EROFS: return "read-only file system";
    case EBADF: return "not open";
    case EPIPE: return "the reader has gone (broken pipe)";
    default: {
      std::string text = std::strerror(err);
      // Only a capital followed by a lowercase letter is lowered: "Invalid argument" becomes
      // "invalid argument", but "I/O error" stays.
      if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] >= 'a')) text[0] = char(text[0] - 'A' + 'a');
      return text;
    }
  }
}
