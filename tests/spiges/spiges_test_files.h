// Helpers of the SpiGes reader's tests: small documents around a few cases, and a digest of all
// that a reading hands out (cases, their elements, attributes and places, and how it ended), so
// that two readings can be compared whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "spiges/spiges_reader.h"

namespace korval::test {

inline constexpr const char* kSpigesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Unternehmen xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4\" ent_id=\"7\" "
    "version=\"1.4\">\n";
inline constexpr const char* kSpigesTail = "</Unternehmen>\n";

// A document of one site holding `cases` (the XML of the Fall elements).
inline std::string OneSite(const std::string& cases, const std::string& burnr = "11111111") {
  return std::string(kSpigesHead) + "<Standort burnr=\"" + burnr + "\">\n" + cases +
         "</Standort>\n" + kSpigesTail;
}

// One line per case, element and attribute, with places and parents.
inline void AppendDigest(const SpigesCase& c, std::string& out) {
  out += "case ";
  out += c.fall_id;
  out += c.has_fall_id ? "" : "(none)";
  out += " site " + std::string(c.site != nullptr ? c.site->burnr : "?");
  out += " ent " + std::string(c.document != nullptr ? c.document->ent_id : "?");
  out += " at " + std::to_string(c.place.line) + ":" + std::to_string(c.place.column) + "\n";
  for (const SpigesElement& e : c.elements) {
    out += "  ";
    out += e.name;
    out += " [" + std::to_string(static_cast<int>(e.table)) + "] at " +
           std::to_string(e.place.line) + ":" + std::to_string(e.place.column) + " in " +
           std::to_string(e.parent);
    for (const SpigesAttribute& a : e.attributes) {
      out += " ";
      out += a.name;
      out += "=";
      out += a.value;
    }
    out += "\n";
  }
}

// Everything a whole reading of `bytes` hands out, and how it ended ("end" or the error).
inline std::string ReadWhole(std::string_view bytes, SpigesLimits limits = {}) {
  std::string digest;
  try {
    SpigesReader reader(limits);
    reader.OpenBytes(bytes, "t.xml");
    while (const SpigesCase* c = reader.Next()) AppendDigest(*c, digest);
    digest += "end\n";
  } catch (const SpigesError& e) {
    digest += std::string("error: ") + e.what() + "\n";
  }
  return digest;
}

struct PieceReading {
  std::string digest;
  std::int64_t resumed_at = -1;  // the piece from which one reader read on, or -1
  std::int64_t pieces = 0;
};

// Reads `bytes` as the engine does: pieces of about `target` bytes, each read by a reader of its
// own, checked in order; from the first piece that does not continue the chain, one reader.
inline PieceReading ReadInPieces(std::string_view bytes, std::size_t target,
                                 SpigesLimits limits = {}) {
  PieceReading r;
  try {
    SpigesCutter cutter(limits);
    cutter.OpenBytes(bytes, "t.xml");
    SpigesPieceChain chain;
    SpigesPiece piece;
    while (cutter.Next(piece, target)) {
      ++r.pieces;
      SpigesPieceReader reader(limits);
      reader.Start(piece, "t.xml");
      std::string part;
      while (const SpigesCase* c = reader.Next()) AppendDigest(*c, part);
      if (!chain.Continues(piece, reader)) {
        r.resumed_at = piece.index;
        SpigesReader rest(limits);
        chain.ResumeBytes(rest, bytes, "t.xml", piece);
        while (const SpigesCase* c = rest.Next()) AppendDigest(*c, r.digest);
        break;
      }
      r.digest += part;
      if (piece.last) break;
    }
    r.digest += "end\n";
  } catch (const SpigesError& e) {
    r.digest += std::string("error: ") + e.what() + "\n";
  }
  return r;
}

}  // namespace korval::test
