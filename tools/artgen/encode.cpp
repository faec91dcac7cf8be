/*
 * Turns a tv::gfx::Surface into PNG or baseline JPEG bytes without an outside codec, and writes
 * byte buffers to disk. The PNG path filters each row, runs the result through zlib_compress, and
 * wraps it in CRC-checked chunks. zlib_compress does greedy LZ77 matching, then writes
 * dynamic-Huffman deflate blocks through LsbBits. The JPEG path converts 8×8 blocks to YCbCr,
 * transforms and quantises them in integer arithmetic, and Huffman-codes them through MsbBits with
 * fixed tables. Both encoders build the whole output in memory; write_file only stores it.
 */
#include "artgen/encode.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <queue>

namespace artgen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- Bit output --------------------------------------------------------------

// Deflate packs bits starting at the least significant bit of each byte.
class LsbBits {
 public:
  explicit LsbBits(Bytes& out) : out_(out) {}
  // New bits go above the fill_ bits already held, and whole bytes leave from the bottom, so fill_
  // stays below 8 between calls. value must already fit in nbits, because higher bits are not
  // masked and would land in later fields.
  void put(std::uint32_t value, int nbits) {
    acc_ |= static_cast<std::uint64_t>(value) << fill_;
    fill_ += nbits;
    while (fill_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
      acc_ >>= 8;
      fill_ -= 8;
    }
  }
  // Huffman codes are sent most significant bit first.
  void put_code(std::uint32_t code, int len) {
    // Reverses the code's bit order. For example, code 110 of length 3 becomes 011, so put emits
    // 1, 1, 0 in that order.
    std::uint32_t rev = 0;
    for (int i = 0; i < len; ++i) rev |= ((code >> i) & 1u) << (len - 1 - i);
    put(rev, len);
  }
  void flush() {
    // A partial last byte is written with its unused high bits zero, so the zlib trailer that
    // follows starts on a byte boundary.
    if (fill_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
    acc_ = 0;
    fill_ = 0;
  }

 private:
  Bytes& out_;
  std::uint64_t acc_ = 0;
  int fill_ = 0;
};

// ---- Huffman code construction ------------------------------------------------

// Code lengths (at most `limit` bits) for the given symbol frequencies.
// Symbols with frequency 0 get length 0. Ties are broken by symbol and node
// order, so the result depends on the frequencies only.
std::vector<int> huffman_lengths(std::vector<std::uint32_t> freq, int limit) {
  const int n = static_cast<int>(freq.size());
  std::vector<int> len(static_cast<size_t>(n), 0);
  for (;;) {
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
      if (freq[static_cast<size_t>(i)] > 0) used.push_back(i);
    std::fill(len.begin(), len.end(), 0);
    if (used.empty()) return len;
    // A lone symbol still gets a 1-bit code, since length 0 would mean the symbol is absent.
    if (used.size() == 1) {
      len[static_cast<size_t>(used[0])] = 1;
      return len;
    }
    // Nodes: leaves first, then internal nodes; parent links give depths.
    struct Node {
      // 64-bit, so summed weights of merged nodes cannot overflow.
      std::uint64_t w;
      int id;
    };
    auto cmp = [](const Node& a, const Node& b) { return a.w != b.w ? a.w > b.w : a.id > b.id; };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> pq(cmp);
    // Leaves take ids 0 to used-1 in symbol order, and each merge creates the next id, so n leaves
    // need at most 2n − 1 slots. The root keeps parent −1, and a leaf's depth is its number of
    // parent hops.
    std::vector<int> parent(used.size() * 2, -1);
    for (size_t k = 0; k < used.size(); ++k)
      pq.push(Node{freq[static_cast<size_t>(used[k])], static_cast<int>(k)});
    int next = static_cast<int>(used.size());
    while (pq.size() > 1) {
      Node a = pq.top();
      pq.pop();
      Node b = pq.top();
      pq.pop();
      parent[static_cast<size_t>(a.id)] = next;
      parent[static_cast<size_t>(b.id)] = next;
      pq.push(Node{a.w + b.w, next});
      ++next;
    }
    int maxlen = 0;
    for (size_t k = 0; k < used.size(); ++k) {
      int d = 0;
      for (int p = parent[k]; p >= 0; p = parent[static_cast<size_t>(p)]) ++d;
      len[static_cast<size_t>(used[k])] = d;
      maxlen = std::max(maxlen, d);
    }
    // Halving with rounding up keeps every used weight nonzero and pulls the weights together.
    // Once all weights reach 1 the tree is balanced; 286 symbols then need only 9 bits and 19 need
    // 5, so the loop ends within both limits used here.
    if (maxlen <= limit) return len;
    // Too deep: flatten the distribution and try again.
    for (auto& f : freq)
      if (f > 0) f = (f + 1) / 2;
  }
}

// Canonical codes for a set of code lengths.
std::vector<std::uint32_t> canonical_codes(const std::vector<int>& len) {
  int maxlen = 0;
  for (int l : len) maxlen = std::max(maxlen, l);
  std::vector<std::uint32_t> count(static_cast<size_t>(maxlen) + 1, 0);
  for (int l : len)
    if (l > 0) ++count[static_cast<size_t>(l)];
  std::vector<std::uint32_t> next(static_cast<size_t>(maxlen) + 2, 0);
  std::uint32_t code = 0;
  for (int b = 1; b <= maxlen; ++b) {
    // The first code of each length is the previous length's first code plus that length's count,
    // shifted left. For example, lengths {2, 1, 3, 3} give counts 1, 1, 2 and first codes 0, 10,
    // 110, so the symbols get 10, 0, 110 and 111.
    code = (code + count[static_cast<size_t>(b) - 1]) << 1;
    next[static_cast<size_t>(b)] = code;
  }
  std::vector<std::uint32_t> codes(len.size(), 0);
  for (size_t i = 0; i < len.size(); ++i)
    if (len[i] > 0) codes[i] = next[static_cast<size_t>(len[i])]++;
  return codes;
}

// ---- Deflate -------------------------------------------------------------------

constexpr std::array<int, 29> kLenBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLenExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<int, 19> kClenOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// dist 0 marks a literal. Otherwise lit_or_len is a length from 3 to 258 and dist is from 1 to
// 32767, both within 16 bits.
struct Token {
  std::uint16_t lit_or_len;  // literal byte, or match length when dist > 0
  std::uint16_t dist;
};

// Scans down to the largest base not above len. For example, len 20 gives index 12 (base 19),
// which is symbol 269 with 2 extra bits holding 1.
int len_code(int len) {
  int i = 28;
  while (kLenBase[static_cast<size_t>(i)] > len) --i;
  return i;
}
// Same search over distances. For example, dist 100 gives index 13 (base 97) with 5 extra bits
// holding 3.
int dist_code(int dist) {
  int i = 29;
  while (kDistBase[static_cast<size_t>(i)] > dist) --i;
  return i;
}

// Greedy matcher: at each position it walks the chain of earlier positions sharing a 3-byte hash
// and keeps the longest true match. It emits that match if it is at least 3 bytes long, otherwise
// one literal. head holds the newest position per hash, and prev, indexed by position modulo the
// window, links each position to the one before it.
std::vector<Token> lz77(const Bytes& data) {
  constexpr int kWindow = 32768, kHashBits = 15, kMaxChain = 96, kMaxLen = 258;
  const int n = static_cast<int>(data.size());
  std::vector<int> head(1 << kHashBits, -1), prev(kWindow, -1);
  auto hash = [&](int i) {
    return ((data[static_cast<size_t>(i)] << 10) ^ (data[static_cast<size_t>(i) + 1] << 5) ^
            data[static_cast<size_t>(i) + 2]) &
           ((1 << kHashBits) - 1);
  };
  auto insert = [&](int i) {
    // The last two positions lack three bytes to hash and are never inserted.
    if (i + 2 >= n) return;
    int h = hash(i);
    prev[static_cast<size_t>(i % kWindow)] = head[static_cast<size_t>(h)];
    head[static_cast<size_t>(h)] = i;
  };
  std::vector<Token> out;
  int i = 0;
  while (i < n) {
    int best_len = 0, best_dist = 0;
    if (i + 2 < n) {
      int cand = head[static_cast<size_t>(hash(i))];
      const int max_len = std::min(kMaxLen, n - i);
      // At most kMaxChain candidates are tried, none more than 32767 bytes back. A hash collision
      // only yields a short match, which is then discarded.
      for (int chain = 0; cand >= 0 && i - cand <= kWindow - 1 && chain < kMaxChain; ++chain) {
        int l = 0;
        while (l < max_len && data[cand + l] == data[i + l]) ++l;
        if (l > best_len) {
          best_len = l;
          best_dist = i - cand;
          // A match at the length cap cannot be beaten, so the search stops early.
          if (l == max_len) break;
        }
        int p = prev[static_cast<size_t>(cand % kWindow)];
        if (p >= cand) break;  // stale entry from an older window position
        cand = p;
      }
    }
    if (best_len >= 3) {
      out.push_back(
          Token{static_cast<std::uint16_t>(best_len), static_cast<std::uint16_t>(best_dist)});
      // Every covered position is inserted, so later matches can start inside this one.
      for (int k = 0; k < best_len; ++k) insert(i + k);
      i += best_len;
    } else {
      out.push_back(Token{data[static_cast<size_t>(i)], 0});
      insert(i);
      ++i;
    }
  }
  return out;
}

// Run-length form of the combined literal/length and distance code lengths.
struct ClenSym {
  int sym, extra, extra_bits;
};
// Zero runs use symbol 18 for 11–138 and 17 for 3–10. A repeated nonzero length is sent once and
// then followed by 16 for each 3–6 repeats. Leftovers go out as plain lengths. For example, eight
// 5s become 5, then 16 with extra 3 (six repeats), then 5.
std::vector<ClenSym> rle_lengths(const std::vector<int>& lens) {
  std::vector<ClenSym> out;
  size_t i = 0;
  while (i < lens.size()) {
    int v = lens[i];
    size_t run = 1;
    while (i + run < lens.size() && lens[i + run] == v) ++run;
    if (v == 0 && run >= 3) {
      size_t left = run;
      while (left >= 11) {
        int r = static_cast<int>(std::min<size_t>(left, 138));
        out.push_back(ClenSym{18, r - 11, 7});
        left -= static_cast<size_t>(r);
      }
      if (left >= 3) {
        out.push_back(ClenSym{17, static_cast<int>(left) - 3, 3});
        left = 0;
      }
      for (; left > 0; --left) out.push_back(ClenSym{0, 0, 0});
    } else if (v != 0 && run >= 4) {
      out.push_back(ClenSym{v, 0, 0});
      size_t left = run - 1;
      while (left >= 3) {
        int r = static_cast<int>(std::min<size_t>(left, 6));
        out.push_back(ClenSym{16, r - 3, 2});
        left -= static_cast<size_t>(r);
      }
      for (; left > 0; --left) out.push_back(ClenSym{v, 0, 0});
    } else {
      for (size_t k = 0; k < run; ++k) out.push_back(ClenSym{v, 0, 0});
    }
    i += run;
  }
  return out;
}

// Writes tokens [from, to) as one dynamic-Huffman block. It counts symbol use, builds
// length-limited codes, trims and run-lengths the code lengths, and codes those with a third small
// code. It then sends the header, the tables, the data and end-of-block, in that order.
void write_block(LsbBits& bits, const std::vector<Token>& toks, size_t from, size_t to, bool last) {
  std::vector<std::uint32_t> lf(286, 0), df(30, 0);
  for (size_t k = from; k < to; ++k) {
    const Token& t = toks[k];
    if (t.dist == 0) {
      ++lf[t.lit_or_len];
    } else {
      ++lf[257 + len_code(t.lit_or_len)];
      ++df[static_cast<size_t>(dist_code(t.dist))];
    }
  }
  // End-of-block (256) is sent exactly once per block, so it always needs a code.
  lf[256] = 1;
  // Keep every tree at two codes or more; some decoders reject a lone code.
  if (lf[0] == 0) lf[0] = 1;
  if (df[0] == 0) df[0] = 1;
  if (df[1] == 0) df[1] = 1;
  std::vector<int> ll = huffman_lengths(lf, 15), dl = huffman_lengths(df, 15);
  // Trailing unused codes are dropped, but the header cannot describe fewer than 257
  // literal/length codes or fewer than 1 distance code.
  int hlit = 286, hdist = 30;
  while (hlit > 257 && ll[static_cast<size_t>(hlit) - 1] == 0) --hlit;
  while (hdist > 1 && dl[static_cast<size_t>(hdist) - 1] == 0) --hdist;
  // Both length lists are run-length coded as one sequence, so a run may cross from one list into
  // the other.
  std::vector<int> all(ll.begin(), ll.begin() + hlit);
  all.insert(all.end(), dl.begin(), dl.begin() + hdist);
  std::vector<ClenSym> rle = rle_lengths(all);
  std::vector<std::uint32_t> cf(19, 0);
  for (const auto& c : rle) ++cf[static_cast<size_t>(c.sym)];
  std::vector<int> cl = huffman_lengths(cf, 7);
  int hclen = 19;
  // Code-length lengths are sent in kClenOrder, so only zeros at the end of that order can be
  // trimmed, keeping at least 4.
  while (hclen > 4 && cl[static_cast<size_t>(kClenOrder[static_cast<size_t>(hclen) - 1])] == 0)
    --hclen;
  const auto lcodes = canonical_codes(ll), dcodes = canonical_codes(dl),
             ccodes = canonical_codes(cl);

  // Block header: the final-block flag, type 2 (dynamic Huffman), then the three table sizes minus
  // their minimums.
  bits.put(last ? 1 : 0, 1);
  bits.put(2, 2);
  bits.put(static_cast<std::uint32_t>(hlit - 257), 5);
  bits.put(static_cast<std::uint32_t>(hdist - 1), 5);
  bits.put(static_cast<std::uint32_t>(hclen - 4), 4);
  // Each of these lengths fits 3 bits because huffman_lengths was limited to 7 here.
  for (int k = 0; k < hclen; ++k)
    bits.put(
        static_cast<std::uint32_t>(cl[static_cast<size_t>(kClenOrder[static_cast<size_t>(k)])]), 3);
  for (const auto& c : rle) {
    bits.put_code(ccodes[static_cast<size_t>(c.sym)], cl[static_cast<size_t>(c.sym)]);
    if (c.extra_bits) bits.put(static_cast<std::uint32_t>(c.extra), c.extra_bits);
  }
  for (size_t k = from; k < to; ++k) {
    const Token& t = toks[k];
    if (t.dist == 0) {
      bits.put_code(lcodes[t.lit_or_len], ll[t.lit_or_len]);
      continue;
    }
    const int lc = len_code(t.lit_or_len);
    bits.put_code(lcodes[257 + lc], ll[257 + lc]);
    // Only length codes with extra bits send the offset from their base. For example, length 20
    // sends 1 in 2 bits.
    if (kLenExtra[static_cast<size_t>(lc)])
      bits.put(static_cast<std::uint32_t>(t.lit_or_len - kLenBase[static_cast<size_t>(lc)]),
               kLenExtra[static_cast<size_t>(lc)]);
    const int dc = dist_code(t.dist);
    bits.put_code(dcodes[static_cast<size_t>(dc)], dl[static_cast<size_t>(dc)]);
    if (kDistExtra[static_cast<size_t>(dc)])
      bits.put(static_cast<std::uint32_t>(t.dist - kDistBase[static_cast<size_t>(dc)]),
               kDistExtra[static_cast<size_t>(dc)]);
  }
  bits.put_code(lcodes[256], ll[256]);
}

// ---- Checksums -----------------------------------------------------------------

std::uint32_t crc32(const std::uint8_t* p, size_t n, std::uint32_t crc = 0) {
  // The table is built once, on first use. Passing a previous result as crc continues that
  // checksum over more bytes, because the inversions before and after cancel between calls.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Two running sums modulo 65521, packed as b << 16 | a, so empty data gives 1.
std::uint32_t adler32(const Bytes& d) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : d) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void put_be32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The CRC covers the type and data but not the length, which is why start is taken after the
// length is written.
void png_chunk(Bytes& out, const char* type, const Bytes& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, crc32(out.data() + start, out.size() - start));
}

// Predicts from left a, above b and upper-left c by choosing whichever is nearest to a + b − c.
// Ties go to a, then to b.
int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

}  // namespace

// All tokens are produced first, then split into blocks of at most 32768 tokens, each with its own
// codes. Only the last block carries the final flag. Empty input still yields one final block
// holding just end-of-block. The Adler-32 of the uncompressed input follows, big-endian.
std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& data) {
  Bytes out = {0x78, 0x01};
  const std::vector<Token> toks = lz77(data);
  LsbBits bits(out);
  constexpr size_t kBlock = 1 << 15;
  if (toks.empty()) {
    write_block(bits, toks, 0, 0, true);
  } else {
    for (size_t from = 0; from < toks.size(); from += kBlock) {
      const size_t to = std::min(toks.size(), from + kBlock);
      write_block(bits, toks, from, to, to == toks.size());
    }
  }
  bits.flush();
  put_be32(out, adler32(data));
  return out;
}

// Each row is unpacked to 3 or 4 bytes per pixel, filtered, prefixed with its filter type and
// appended to raw. The whole raw stream becomes a single IDAT chunk.
std::vector<std::uint8_t> encode_png(const tv::gfx::Surface& s, bool with_alpha) {
  const int w = s.width(), h = s.height();
  const int bpp = with_alpha ? 4 : 3;
  const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(bpp);
  Bytes raw;
  raw.reserve((stride + 1) * static_cast<size_t>(h));
  // prev starts all zero, which is what the filters see above the first row. At the end of each
  // row, cur becomes prev by swap.
  Bytes prev(stride, 0), cur(stride), best(stride), trial(stride);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = s.row(y);
    for (int x = 0; x < w; ++x) {
      const tv::gfx::Color c = tv::gfx::unpack(row[x]);
      std::uint8_t* p = cur.data() + static_cast<size_t>(x) * static_cast<size_t>(bpp);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      if (with_alpha) p[3] = c.a;
    }
    // Pick the filter whose output has the smallest sum of magnitudes.
    long best_cost = -1;
    int best_f = 0;
    for (int f = 0; f < 5; ++f) {
      long cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        // Bytes to the left of the first pixel count as zero.
        const int a = i >= static_cast<size_t>(bpp) ? cur[i - static_cast<size_t>(bpp)] : 0;
        const int b = prev[i];
        const int c = i >= static_cast<size_t>(bpp) ? prev[i - static_cast<size_t>(bpp)] : 0;
        int pred = 0;
        switch (f) {
          case 1:
            pred = a;
            break;
          case 2:
            pred = b;
            break;
          case 3:
            pred = (a + b) / 2;
            break;
          case 4:
            pred = paeth(a, b, c);
            break;
          default:
            break;
        }
        // Differences wrap modulo 256, and the cost treats each one as a signed byte. For example,
        // 255 costs 1 and 128 costs 128.
        const auto v = static_cast<std::uint8_t>(cur[i] - pred);
        trial[i] = v;
        cost += v < 128 ? v : 256 - v;
      }
      // Strict < keeps the lowest filter number on ties. Swapping stores the winner without
      // copying, and trial is fully rewritten on the next try.
      if (best_cost < 0 || cost < best_cost) {
        best_cost = cost;
        best_f = f;
        best.swap(trial);
      }
    }
    raw.push_back(static_cast<std::uint8_t>(best_f));
    raw.insert(raw.end(), best.begin(), best.end());
    prev.swap(cur);
  }

  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put_be32(ihdr, static_cast<std::uint32_t>(w));
  put_be32(ihdr, static_cast<std::uint32_t>(h));
  // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then default compression, default filter method
  // and no interlacing.
  ihdr.push_back(8);
  ihdr.push_back(with_alpha ? 6 : 2);
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(0);
  png_chunk(out, "IHDR", ihdr);
  png_chunk(out, "IDAT", zlib_compress(raw));
  png_chunk(out, "IEND", {});
  return out;
}

// ---- JPEG ------------------------------------------------------------------------

namespace {

constexpr std::array<int, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr std::array<int, 64> kLumQ = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrQ = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Standard Huffman tables: code counts per length 1–16, then the symbols.
constexpr std::array<std::uint8_t, 16> kDcLumBits = {0, 1, 5, 1, 1, 1, 1, 1,
                                                     1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 16> kDcChrBits = {0, 3, 1, 1, 1, 1, 1, 1,
                                                     1, 1, 1, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 12> kDcVals = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<std::uint8_t, 16> kAcLumBits = {0, 2, 1, 3, 3, 2, 4, 3,
                                                     5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr std::array<std::uint8_t, 162> kAcLumVals = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr std::array<std::uint8_t, 16> kAcChrBits = {0, 2, 1, 2, 4, 4, 3, 4,
                                                     7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr std::array<std::uint8_t, 162> kAcChrVals = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Code and length for each symbol of a table given as counts and symbols.
struct HuffTable {
  std::array<std::uint16_t, 256> code{};
  std::array<std::uint8_t, 256> len{};
};
// Codes of one length count up in the order their symbols are listed, and the running code doubles
// on moving to the next length. The result is indexed by symbol, so the encoder looks codes up
// directly.
template <size_t N>
HuffTable make_table(const std::array<std::uint8_t, 16>& bits,
                     const std::array<std::uint8_t, N>& vals) {
  HuffTable t;
  std::uint32_t code = 0;
  size_t k = 0;
  for (int l = 1; l <= 16; ++l) {
    for (int i = 0; i < bits[static_cast<size_t>(l) - 1]; ++i, ++k) {
      t.code[vals[k]] = static_cast<std::uint16_t>(code++);
      t.len[vals[k]] = static_cast<std::uint8_t>(l);
    }
    code <<= 1;
  }
  return t;
}

// JPEG entropy data is packed most significant bit first, with a zero byte
// stuffed after every 0xFF.
class MsbBits {
 public:
  explicit MsbBits(Bytes& out) : out_(out) {}
  // Sends the low nbits of value, highest bit first; each completed byte goes out through emit.
  void put(std::uint32_t value, int nbits) {
    for (int i = nbits - 1; i >= 0; --i) {
      acc_ = static_cast<std::uint8_t>((acc_ << 1) | ((value >> i) & 1u));
      if (++fill_ == 8) emit();
    }
  }
  // Pads the last byte with 1 bits, as JPEG expects before a marker; an empty byte gets no
  // padding.
  void flush() {
    while (fill_ != 0) put(1, 1);
  }

 private:
  void emit() {
    out_.push_back(acc_);
    // The 0 after each 0xFF data byte stops decoders from reading it as a marker.
    if (acc_ == 0xFF) out_.push_back(0);
    acc_ = 0;
    fill_ = 0;
  }
  Bytes& out_;
  std::uint8_t acc_ = 0;
  int fill_ = 0;
};

// cos(k·π/16) × 4096 for k = 0…8.
constexpr std::array<int, 9> kCos = {4096, 4017, 3784, 3406, 2896, 2276, 1567, 799, 0};

// Extends the 0–8 table to any k ≥ 0 using the symmetry of cosine over a period of 32. For
// example, k = 20 gives −kCos[4] and k = 30 gives kCos[2].
int cos16(int k) {
  k %= 32;
  if (k <= 8) return kCos[static_cast<size_t>(k)];
  if (k <= 16) return -kCos[static_cast<size_t>(16 - k)];
  if (k <= 24) return -kCos[static_cast<size_t>(k - 16)];
  return kCos[static_cast<size_t>(32 - k)];
}

// Forward DCT of one 8 × 8 block (samples already shifted by −128), in
// integer arithmetic, quantised with `q` (natural order) and rounded.
void fdct_quant(const int* in, const std::array<int, 64>& q, int* out) {
  // Basis row u = 0 uses the cos(π/4) entry as its weight, so every row shares the same 4096
  // scale.
  static const std::array<std::array<int, 8>, 8> m = [] {
    std::array<std::array<int, 8>, 8> t{};
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x)
        t[static_cast<size_t>(u)][static_cast<size_t>(x)] = u == 0 ? 2896 : cos16((2 * x + 1) * u);
    return t;
  }();
  std::array<long long, 64> tmp{};
  // The transform is separable: the first pass runs along rows into tmp and the second down
  // columns, each pass adding a factor of 4096.
  for (int y = 0; y < 8; ++y)
    for (int u = 0; u < 8; ++u) {
      long long s = 0;
      for (int x = 0; x < 8; ++x)
        s += static_cast<long long>(in[y * 8 + x]) *
             m[static_cast<size_t>(u)][static_cast<size_t>(x)];
      tmp[y * 8 + u] = s;
    }
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      long long s = 0;
      for (int y = 0; y < 8; ++y)
        s += tmp[y * 8 + u] * m[static_cast<size_t>(v)][static_cast<size_t>(y)];
      // Coefficient = s / (4 × 4096²); quantised = coefficient / q, rounded.
      const long long d = 4LL * 4096 * 4096 * q[v * 8 + u];
      // Rounds half away from zero. A flat block of value 10 gives s ≈ 64·10·2896², a coefficient
      // near 80, which quantises to 5 when q = 16.
      const long long r = s >= 0 ? (s + d / 2) / d : -((-s + d / 2) / d);
      out[v * 8 + u] = static_cast<int>(r);
    }
}

// Bits needed for |v|, which is the JPEG size category. For example, −5 and 5 both give 3, and 0
// gives 0.
int bit_size(int v) {
  v = std::abs(v);
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

void encode_block(MsbBits& bits, const int* coef, int& prev_dc, const HuffTable& dc,
                  const HuffTable& ac) {
  // DC is coded as the difference from the previous block of the same component; prev_dc carries
  // that value across calls in scan order.
  const int diff = coef[0] - prev_dc;
  prev_dc = coef[0];
  int n = bit_size(diff);
  bits.put(dc.code[static_cast<size_t>(n)], dc.len[static_cast<size_t>(n)]);
  // Negative values are sent as v + 2ⁿ − 1. For example, −5 with n = 3 is sent as 010.
  if (n) bits.put(static_cast<std::uint32_t>(diff < 0 ? diff + (1 << n) - 1 : diff), n);
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    // Baseline AC values are limited to 10 bits.
    const int v = std::clamp(coef[kZigzag[static_cast<size_t>(k)]], -1023, 1023);
    if (v == 0) {
      ++run;
      continue;
    }
    // Runs longer than 15 zeros are broken up with the 16-zero symbol 0xF0 before the next nonzero
    // value.
    while (run > 15) {
      bits.put(ac.code[0xF0], ac.len[0xF0]);
      run -= 16;
    }
    n = bit_size(v);
    // The symbol holds the zero run in its high nibble and the size in its low nibble. For
    // example, two zeros and then 7 give 0x23.
    const size_t sym = static_cast<size_t>((run << 4) | n);
    bits.put(ac.code[sym], ac.len[sym]);
    bits.put(static_cast<std::uint32_t>(v < 0 ? v + (1 << n) - 1 : v), n);
    run = 0;
  }
  // Trailing zeros collapse into one end-of-block symbol; a block ending in a nonzero coefficient
  // needs none.
  if (run > 0) bits.put(ac.code[0x00], ac.len[0x00]);
}

void put_be16(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

// Writes the headers, then for each 8×8 block in row order codes the Y, Cb and Cr blocks, each
// transformed, quantised and Huffman-coded. It then pads the bits and ends the stream.
std::vector<std::uint8_t> encode_jpeg(const tv::gfx::Surface& s, int quality) {
  quality = std::clamp(quality, 1, 100);
  // Quality becomes a percentage scale for the base tables. Quality 75 gives 50, so a base entry
  // of 16 becomes (16·50 + 50)/100 = 8. Quality 100 gives 0, so every entry becomes the clamped
  // minimum 1.
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  std::array<int, 64> lq{}, cq{};
  for (size_t i = 0; i < 64; ++i) {
    lq[i] = std::clamp((kLumQ[i] * scale + 50) / 100, 1, 255);
    cq[i] = std::clamp((kChrQ[i] * scale + 50) / 100, 1, 255);
  }
  const int w = s.width(), h = s.height();
  Bytes out = {0xFF, 0xD8};
  // JFIF header.
  out.insert(out.end(), {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00,
                         0x01, 0x00, 0x01, 0x00, 0x00});
  // Quantisation tables, in zigzag order.
  out.insert(out.end(), {0xFF, 0xDB});
  // The length counts its own two bytes plus, per table, one id byte and 64 entries. Table 0 is
  // for luma and table 1 for chroma.
  put_be16(out, 2 + 2 * 65);
  out.push_back(0);
  for (int k = 0; k < 64; ++k)
    out.push_back(
        static_cast<std::uint8_t>(lq[static_cast<size_t>(kZigzag[static_cast<size_t>(k)])]));
  out.push_back(1);
  for (int k = 0; k < 64; ++k)
    out.push_back(
        static_cast<std::uint8_t>(cq[static_cast<size_t>(kZigzag[static_cast<size_t>(k)])]));
  // Frame: 8-bit, three components, no subsampling.
  out.insert(out.end(), {0xFF, 0xC0});
  // 17 is 8 header bytes plus 3 per component. Component 1 uses table 0 and components 2 and 3 use
  // table 1, all sampled 1×1.
  put_be16(out, 17);
  out.push_back(8);
  put_be16(out, h);
  put_be16(out, w);
  out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
  // Huffman tables.
  auto dht = [&](int cls_id, const std::array<std::uint8_t, 16>& bits, const std::uint8_t* vals,
                 size_t n) {
    out.insert(out.end(), {0xFF, 0xC4});
    put_be16(out, static_cast<int>(2 + 1 + 16 + n));
    // Class goes in the high nibble (0 for DC, 1 for AC) and table id in the low nibble, matching
    // the ids the scan header refers to.
    out.push_back(static_cast<std::uint8_t>(cls_id));
    out.insert(out.end(), bits.begin(), bits.end());
    out.insert(out.end(), vals, vals + n);
  };
  dht(0x00, kDcLumBits, kDcVals.data(), kDcVals.size());
  dht(0x10, kAcLumBits, kAcLumVals.data(), kAcLumVals.size());
  dht(0x01, kDcChrBits, kDcVals.data(), kDcVals.size());
  dht(0x11, kAcChrBits, kAcChrVals.data(), kAcChrVals.size());
  // Scan header.
  out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});

  // The encoder's code tables are built from the same counts and symbols written in the DHT
  // segments, so encoder and decoder agree.
  const HuffTable dcl = make_table(kDcLumBits, kDcVals), acl = make_table(kAcLumBits, kAcLumVals);
  const HuffTable dcc = make_table(kDcChrBits, kDcVals), acc = make_table(kAcChrBits, kAcChrVals);
  MsbBits bits(out);
  int prev[3] = {0, 0, 0};
  std::array<std::array<int, 64>, 3> blk{};
  std::array<int, 64> coef{};
  for (int by = 0; by < h; by += 8) {
    for (int bx = 0; bx < w; bx += 8) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          // Blocks past the edge repeat the last column and row.
          const int sx = std::min(bx + x, w - 1), sy = std::min(by + y, h - 1);
          const tv::gfx::Color c = tv::gfx::unpack(s.row(sy)[sx]);
          const int r = c.r, g = c.g, b = c.b;
          // Fixed-point colour conversion with 16 fraction bits; the 128 offset centres the
          // chroma, and the added constants round.
          const int Y = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
          const int Cb = (-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32767) >> 16;
          const int Cr = (32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32767) >> 16;
          const size_t i = y * 8 + x;
          // Samples are shifted by −128, as fdct_quant expects.
          blk[0][i] = std::clamp(Y, 0, 255) - 128;
          blk[1][i] = std::clamp(Cb, 0, 255) - 128;
          blk[2][i] = std::clamp(Cr, 0, 255) - 128;
        }
      }
      fdct_quant(blk[0].data(), lq, coef.data());
      encode_block(bits, coef.data(), prev[0], dcl, acl);
      fdct_quant(blk[1].data(), cq, coef.data());
      encode_block(bits, coef.data(), prev[1], dcc, acc);
      fdct_quant(blk[2].data(), cq, coef.data());
      encode_block(bits, coef.data(), prev[2], dcc, acc);
    }
  }
  bits.flush();
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// Returns false if the file cannot be opened, the write is short or closing fails. Once opened,
// the file is closed in every case.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace artgen
