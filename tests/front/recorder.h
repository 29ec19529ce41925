// The front end's records as one line of text, for tables of documents and expected records:
// "size 0 100 0 50; nonzero; colours none ff0000; M 0 0; L 10 0; Z; E".
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "front/front.h"

namespace front_test {

// Three decimals with the trailing zeros dropped, so expected records stay short and small
// rounding differences vanish: 6.000 gives "6", 0.500 gives "0.5".
inline std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // The loop above stops at the point at the latest, so zeros of the whole part stay: "100.000"
  // becomes "100." and then "100".
  if (s.back() == '.') s.pop_back();
  // A tiny negative value such as -0.0001 prints as "-0.000" and is trimmed to "-0"; it should
  // compare equal to zero.
  if (s == "-0") s = "0";
  return s;
}

// The no-colour value is tested before formatting, as it would otherwise print as a number. Six
// padded digits keep leading zeros: 0x8000 gives "008000".
inline std::string colour(ULONG c) {
  if (c == DRAWING_NOCOLOUR) return "none";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(c));
  return buf;
}

// Turns each callback into text in the order of arrival. Diagnostics are counted apart from the
// records, so a test can compare what is drawn without listing what was reported.
struct Recorder : front::Sink {
  std::string records;
  // A kind that was not reported has no entry, but looking it up with [] adds one with a count of
  // 0. Compare the whole map before any such lookup.
  std::map<front::Diagnostic, int> diagnostics;

  // The separator goes in front of every record but the first, so the text has none at its end.
  void add(const std::string &s) { records += (records.empty() ? "" : "; ") + s; }
  void size(const ddtSize &r) override {
    add("size " + num(r.ddts_Left) + " " + num(r.ddts_Right) + " " + num(r.ddts_Top) + " " + num(r.ddts_Bottom));
  }
  // The type decides how the two data words are read: as plain integers, as packed bit fields, or
  // as the bits of two floats. Colours and opacity have the outline in the first word and the fill
  // in the second.
  void attr(const ddtAttr &r) override {
    switch (r.ddta_Type) {
      case DDTAT_COLOURS: add("colours " + colour(r.ddta_Data) + " " + colour(r.ddta_Data2)); break;
      case DDTAT_LINEWIDTH: {
        float w;
        // The word holds the bits of a float. Copying them keeps the value, where a cast would
        // convert the integer to a float.
        std::memcpy(&w, &r.ddta_Data, sizeof w);
        add("width " + num(w));
        break;
      }
      case DDTAT_OPACITY: add("opacity " + std::to_string(r.ddta_Data) + " " + std::to_string(r.ddta_Data2)); break;
      // Anything but the nonzero value reads as "evenodd".
      case DDTAT_FILLRULE: add(r.ddta_Data == DDTFR_NONZERO ? "nonzero" : "evenodd"); break;
      case DDTAT_GRADIENT: {
        // The lowest byte is the kind, the next one the spread, and a separate flag tells outline
        // from fill. An unlisted spread prints as "pad" and an unlisted kind as "linear". The
        // second word is the number of stops.
        const ULONG spread = (r.ddta_Data >> 8) & 0xFF;
        add(std::string(r.ddta_Data & DDTGF_OUTLINE ? "outline " : "fill ") +
            ((r.ddta_Data & 0xFF) == DDTGK_RADIAL ? "radial" : "linear") +
            (spread == DDTGS_REFLECT ? " reflect" : spread == DDTGS_REPEAT ? " repeat" : " pad") + " " +
            std::to_string(r.ddta_Data2));
        break;
      }
      case DDTAT_GRADIENTGEOMETRY: {
        float a, b;
        std::memcpy(&a, &r.ddta_Data, sizeof a);
        std::memcpy(&b, &r.ddta_Data2, sizeof b);
        // One pair for each record. A linear gradient gives five, its two points and then three of
        // the matrix; a radial one gives six, with centre, focus and the two radii before the
        // matrix.
        add("(" + num(a) + " " + num(b) + ")");
        break;
      }
      case DDTAT_GRADIENTSTOP: {
        float o;
        std::memcpy(&o, &r.ddta_Data, sizeof o);
        char argb[16];
        // Eight digits with the alpha first: half transparent blue is "800000ff".
        std::snprintf(argb, sizeof argb, "%08x", static_cast<unsigned>(r.ddta_Data2));
        add("stop " + num(o) + " " + argb);
        break;
      }
      case DDTAT_PEN: {
        float a, b;
        std::memcpy(&a, &r.ddta_Data, sizeof a);
        std::memcpy(&b, &r.ddta_Data2, sizeof b);
        add("pen " + num(a) + " " + num(b));
        break;
      }
      case DDTAT_GROUP: add("group " + std::to_string(r.ddta_Data)); break;
      case DDTAT_IMAGE:
        add("image " + std::to_string(r.ddta_Data & DDTI_SIZE_MASK) + " " + std::to_string(r.ddta_Data2) +
            (r.ddta_Data & DDTIF_PIXELATED ? " pixelated" : ""));
        break;
      // Square brackets set this geometry apart from the round ones of gradients, patterns and
      // filters.
      case DDTAT_IMAGEGEOMETRY: {
        float a, b;
        std::memcpy(&a, &r.ddta_Data, sizeof a);
        std::memcpy(&b, &r.ddta_Data2, sizeof b);
        add("[" + num(a) + " " + num(b) + "]");
        break;
      }
      case DDTAT_IMAGEPIXELS: {
        char px[32];
        // "px ", two values of 8 digits and a space make 20 characters, within the buffer.
        std::snprintf(px, sizeof px, "px %08x %08x", static_cast<unsigned>(r.ddta_Data), static_cast<unsigned>(r.ddta_Data2));
        add(px);
        break;
      }
      case DDTAT_GROUPEND: add("group end"); break;
      case DDTAT_PATTERN: add(r.ddta_Data & DDTGF_OUTLINE ? "outline pattern" : "fill pattern"); break;
      case DDTAT_FILTER: add("filter " + std::to_string(r.ddta_Data)); break;
      case DDTAT_FILTERPRIMITIVE:
        // Both words are packed. The first has the primitive in its low byte, the mode in the
        // next, and a colour space flag. The second has two inputs of a byte each and a value
        // count from bit 16 up: 0x00060201 prints as "in 1 2 values 6".
        add("primitive " + std::to_string(r.ddta_Data & 0xFF) + " mode " + std::to_string((r.ddta_Data >> 8) & 0xFF) +
            ((r.ddta_Data & DDTFF_LINEARRGB) ? " linear" : " srgb") + " in " + std::to_string(r.ddta_Data2 & 0xFF) +
            " " + std::to_string((r.ddta_Data2 >> 8) & 0xFF) + " values " + std::to_string(r.ddta_Data2 >> 16));
        break;
      case DDTAT_PATTERNGEOMETRY:
      case DDTAT_FILTERVALUE: {
        float a, b;
        std::memcpy(&a, &r.ddta_Data, sizeof a);
        std::memcpy(&b, &r.ddta_Data2, sizeof b);
        add("(" + num(a) + " " + num(b) + ")");
        break;
      }
      case DDTAT_PATTERNEND: add("pattern end"); break;
      case DDTAT_FILTERCONTENT: add("content"); break;
      case DDTAT_FILTERIMAGE: add("picture"); break;
      case DDTAT_FILTERIMAGEEND: add("picture end"); break;
      case DDTAT_CLIPPATH: add("clip"); break;
      case DDTAT_CLIPPATHEND: add("clip end"); break;
      case DDTAT_MASK: add("mask"); break;
      case DDTAT_MASKEND: add("mask end"); break;
      // An unlisted type still leaves a mark in the text, so it makes a comparison fail instead of
      // passing unseen.
      default: add("attr?"); break;
    }
  }
  void poly(const ddtPolygon &r) override {
    switch (r.ddtp_Type) {
      case DDTP_MOVE: add("M " + num(r.ddtp_PosX) + " " + num(r.ddtp_PosY)); break;
      case DDTP_LINE: add("L " + num(r.ddtp_PosX) + " " + num(r.ddtp_PosY)); break;
      case DDTP_CURVE:
        // The three points of a curve are printed in the order of the record's fields.
        add("C " + num(r.ddtp_PosX) + " " + num(r.ddtp_PosY) + " " + num(r.ddtp_PosX2) + " " + num(r.ddtp_PosY2) + " " +
            num(r.ddtp_PosX3) + " " + num(r.ddtp_PosY3));
        break;
      case DDTP_CLOSE: add("Z"); break;
      case DDTP_END: add("E"); break;
      default: add("step?"); break;
    }
  }
  // The message is dropped; tests go by the kind and its count.
  void diagnostic(front::Diagnostic kind, const char *) override { diagnostics[kind]++; }
};

// Reads a document; the records, or "error: message".
inline std::string records_of(const std::string &svg, Recorder *out = nullptr) {
  Recorder r;
  const front::Result result = front::read(svg.data(), svg.size(), front::Options(), r);
  // Copied before the result is looked at, so the diagnostics and the records sent so far can be
  // read even when the read failed.
  if (out) *out = r;
  return result.ok() ? r.records : "error: " + result.message;
}

// A document of the given size around some content.
inline std::string doc(const std::string &content, const std::string &root = "width=\"100\" height=\"100\"") {
  // The root text replaces the default size instead of adding to it: an empty string gives a root
  // with no size. The xlink prefix is declared here so that content can use xlink:href.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + root + ">" +
         content + "</svg>";
}

// The size record of a document of doc()'s default size.
inline const std::string kSize = "size 0 100 0 100; ";

// A document and the records it should give, for tables of cases.
struct Case {
  const char *what;
  std::string svg;
  std::string records;
};

// Each case's document read, its records as the case says.
inline void check(const std::vector<Case> &cases) {
  // EXPECT, not ASSERT, so one failing case does not hide those after it; its description names it
  // in the output.
  for (const Case &c : cases) EXPECT_EQ(records_of(c.svg), c.records) << c.what;
}

}  // namespace front_test
