#include "byte_floor.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "term/screen/colors.h"
#include "term/screen/utf8.h"

namespace ta::bench {

namespace {

constexpr int kInfinite = 1 << 29;
constexpr char kBeginSync[] = "\x1b[?2026h";
constexpr char kEndSync[] = "\x1b[?2026l";

bool isBlank(uint32_t glyph) {
  return glyph == ' ';
}

bool mayBeWide(uint32_t glyph) {
  return glyph >= 0x2600 && glyph <= 0x26FF;
}

bool looksRight(const Look& shown, const Look& wanted) {
  return shown.glyph != 0 && shown.glyph == wanted.glyph && shown.background == wanted.background &&
         (shown.foreground == wanted.foreground || isBlank(wanted.glyph));
}

Look blankIn(int background) {
  return Look{' ', -1, background};
}

int glyphBytes(uint32_t glyph) {
  char utf8[4];
  return term::encodeUtf8(glyph, utf8);
}

int digits(int n) {
  return n < 10 ? 1 : n < 100 ? 2 : 3;
}

// ESC[ n final, the count left out when it is 1.
std::string counted(int n, char final) {
  std::string s = "\x1b[";
  if (n > 1) s += std::to_string(n);
  s += final;
  return s;
}

int countedBytes(int n) {
  return 3 + (n > 1 ? digits(n) : 0);
}

std::string position(int row, int column) {
  std::string s = "\x1b[";
  if (row > 1) s += std::to_string(row);
  if (column > 1) {
    s += ';';
    s += std::to_string(column);
  }
  s += 'H';
  return s;
}

int positionBytes(int row, int column) {
  return 3 + (row > 1 ? digits(row) : 0) + (column > 1 ? 1 + digits(column) : 0);
}

std::string foregroundCode(int color) {
  std::string s;
  term::appendForeground(s, color, term::ColorMode::kAnsi16);
  return s;
}

std::string backgroundCode(int color) {
  std::string s;
  term::appendBackground(s, color, term::ColorMode::kAnsi16);
  return s;
}

// How a row starts: the pen, whether the screen from some row above was
// erased (and in which colour), the cost so far and where the cursor is.
struct Entry {
  int foreground, background, erased;  // erased: -1, or the erase's colour
  int cost;
  int cursorColumn;  // 0: not on this row
};

// How a row leaves the terminal: the pen, the erase below, the cost so
// far, the entry it started from and the bytes it sent.
struct Exit {
  int foreground, background, erased;
  int cost;
  int entry;
  std::string bytes;
};

enum class Op : uint8_t {
  kEntry,
  kCarry,
  kForeground,
  kBackground,
  kBothColors,
  kEraseScreen,
  kEraseBelow,
  kEraseLine,
  kEraseRun,
  kWrite,
  kForward,
  kResend,
  kPosition,
};

// Where a node of the search came from.
struct Parent {
  int32_t node = -1;  // group * pens + pen in the layer below
  uint8_t column = 0;
  uint8_t stage = 0;
  Op op = Op::kEntry;
  int16_t argument = 0;
};

// The stages of one column, in order. With the cursor's place not known:
// arrived, the pen set, (on the first column) the screen erased. With the
// cursor on the column: arrived, pen, erased to the end of the row, pen, a
// run erased, pen; then a write, or a hop onward.
enum Stage : uint8_t {
  kLost,
  kLostPen,
  kLostErased,
  kHere,
  kHerePen,
  kHereLine,
  kHereLinePen,
  kHereRun,
  kReady,
  kStages
};

// The search along one row, from every way the rows above can leave the
// terminal to every way this one can. A node is a column and stage, a group
// (the erases in force: to the end of the row, a run, below a row above)
// and a pen.
class RowSearch {
 public:
  RowSearch(int row, int columns, const Look* before, const Look* want, const Look* nextBefore,
            const Look* next, const std::vector<Entry>& entries);
  std::vector<Exit> run();

 private:
  struct Group {
    int line, run, erased;  // indices: 0 none, else bg_[line], runs_[run - 1], bg_[erased]
  };
  struct Layer {
    std::vector<int> block;  // per group: its first node, or -1
    std::vector<int> cost;
    std::vector<Parent> parent;
  };
  struct Run {
    int end;
    int bi;  // its colour, in bg_
  };

  int groupId(const Group& g) const {
    return (g.line * runCount_ + g.run) * erasedCount_ + g.erased;
  }
  Group groupOf(int id) const {
    Group g;
    g.erased = id % erasedCount_;
    id /= erasedCount_;
    g.run = id % runCount_;
    g.line = id / runCount_;
    return g;
  }
  int foregroundOf(int pen) const { return fg_[pen / static_cast<int>(bg_.size())]; }
  int backgroundOf(int pen) const { return bg_[pen % static_cast<int>(bg_.size())]; }
  int penOf(int fi, int bi) const { return fi * static_cast<int>(bg_.size()) + bi; }

  void addColors(const Look* was, const Look* row, std::vector<int>& fg,
                 std::vector<int>& bg) const;
  static int indexOf(const std::vector<int>& list, int color);
  void collectRuns();

  Layer& layer(int column, int stage) { return layers_[column * kStages + stage]; }
  const Layer& layer(int column, int stage) const { return layers_[column * kStages + stage]; }
  void relax(int column, int stage, int group, int pen, int cost, const Parent& parent);
  // The group as it stands at column: a run behind it no longer counts.
  int groupAt(int group, int column) const;

  Look content(int column, const Group& g) const;
  bool right(int column, const Group& g) const {
    return looksRight(content(column, g), want_[column - 1]);
  }
  bool penFits(const Look& cell, int pen) const;

  void carry(int column, int from, int to);
  void setPen(int column, int from, int to);
  void eraseScreen(int column);
  void eraseLine(int column);
  void eraseRuns(int column);
  void write(int column);
  void hopFromLost(int column);
  void hopFromHere(int column);
  void noteExit(int column, int stage, int group, int pen, int cost);
  std::string bytesOf(int column, int stage, int node, int* entry) const;

  int row_, columns_;
  const Look* before_;
  const Look* want_;
  const Look* nextBefore_;
  const Look* next_;
  const std::vector<Entry>& entries_;
  std::vector<int> fg_, bg_;            // candidate colours, -1 (not a PC colour) first
  std::vector<int> fgBytes_, bgBytes_;  // the length of each one's SGR parameter
  std::vector<Run> runs_;
  int pens_, runCount_, erasedCount_, groups_;
  std::vector<Layer> layers_;
  // The cheapest way out per pen and erase below: cost, and where from.
  std::map<std::tuple<int, int, int>, std::tuple<int, int, int, int>> exits_;
};

RowSearch::RowSearch(int row, int columns, const Look* before, const Look* want,
                     const Look* nextBefore, const Look* next, const std::vector<Entry>& entries)
    : row_(row),
      columns_(columns),
      before_(before),
      want_(want),
      nextBefore_(nextBefore),
      next_(next),
      entries_(entries) {
  fg_ = {-1};
  bg_ = {-1};
  for (const Entry& e : entries) {
    if (indexOf(fg_, e.foreground) < 0) fg_.push_back(e.foreground);
    if (indexOf(bg_, e.background) < 0) bg_.push_back(e.background);
    if (indexOf(bg_, e.erased) < 0) bg_.push_back(e.erased);
  }
  addColors(before_, want_, fg_, bg_);
  if (next_ != nullptr) addColors(nextBefore_, next_, fg_, bg_);
  for (int c : fg_) fgBytes_.push_back(c < 0 ? 0 : static_cast<int>(foregroundCode(c).size()));
  for (int c : bg_) bgBytes_.push_back(c < 0 ? 0 : static_cast<int>(backgroundCode(c).size()));
  collectRuns();
  pens_ = static_cast<int>(fg_.size() * bg_.size());
  runCount_ = static_cast<int>(runs_.size()) + 1;
  erasedCount_ = static_cast<int>(bg_.size());
  groups_ = static_cast<int>(bg_.size()) * runCount_ * erasedCount_;
  layers_.resize(static_cast<size_t>(columns_ + 2) * kStages);
}

int RowSearch::indexOf(const std::vector<int>& list, int color) {
  const auto at = std::find(list.begin(), list.end(), color);
  return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

// The colours of the cells in a row that need work: the only pens worth
// setting on the way (a pen set only to send cells again never pays).
void RowSearch::addColors(const Look* was, const Look* row, std::vector<int>& fg,
                          std::vector<int>& bg) const {
  for (int c = 0; c < columns_; ++c) {
    if (looksRight(was[c], row[c])) continue;
    if (!isBlank(row[c].glyph) && indexOf(fg, row[c].foreground) < 0)
      fg.push_back(row[c].foreground);
    if (indexOf(bg, row[c].background) < 0) bg.push_back(row[c].background);
  }
}

// Where an erase of a run may end: at the last cell of a stretch of wanted
// blanks in one colour that needs the erase, whether the terminal shows
// the row as it was or erased in another colour. It may start anywhere
// before, over cells written afterwards.
void RowSearch::collectRuns() {
  for (int bi = 1; bi < static_cast<int>(bg_.size()); ++bi) {
    const int b = bg_[bi];
    const auto blankB = [&](int column) {
      return isBlank(want_[column - 1].glyph) && want_[column - 1].background == b;
    };
    int lastNeeded = 0;
    for (int e = 1; e <= columns_; ++e) {
      if (!blankB(e)) continue;
      if (!looksRight(before_[e - 1], want_[e - 1])) lastNeeded = e;
      if (e < columns_ && blankB(e + 1)) continue;
      // The stretch ends here.
      runs_.push_back(Run{e, bi});
      if (lastNeeded != 0 && lastNeeded != e) runs_.push_back(Run{lastNeeded, bi});
      lastNeeded = 0;
    }
  }
}

void RowSearch::relax(int column, int stage, int group, int pen, int cost, const Parent& parent) {
  Layer& l = layer(column, stage);
  if (l.block.empty()) l.block.assign(static_cast<size_t>(groups_), -1);
  int& first = l.block[static_cast<size_t>(group)];
  if (first < 0) {
    first = static_cast<int>(l.cost.size());
    l.cost.resize(l.cost.size() + static_cast<size_t>(pens_), kInfinite);
    l.parent.resize(l.cost.size());
  }
  const size_t at = static_cast<size_t>(first + pen);
  if (cost >= l.cost[at]) return;
  l.cost[at] = cost;
  l.parent[at] = parent;
}

int RowSearch::groupAt(int group, int column) const {
  Group g = groupOf(group);
  if (g.run != 0 && runs_[static_cast<size_t>(g.run - 1)].end < column) g.run = 0;
  return groupId(g);
}

Look RowSearch::content(int column, const Group& g) const {
  if (g.run != 0 && column <= runs_[static_cast<size_t>(g.run - 1)].end)
    return blankIn(bg_[static_cast<size_t>(runs_[static_cast<size_t>(g.run - 1)].bi)]);
  if (g.line != 0) return blankIn(bg_[static_cast<size_t>(g.line)]);
  if (g.erased != 0) return blankIn(bg_[static_cast<size_t>(g.erased)]);
  return before_[column - 1];
}

// Whether writing the cell with this pen makes it look as it should.
bool RowSearch::penFits(const Look& cell, int pen) const {
  const int b = backgroundOf(pen);
  return b >= 0 && cell.background == b &&
         (isBlank(cell.glyph) || (cell.foreground == foregroundOf(pen) && cell.foreground >= 0));
}

// Calls f(group, pen, cost) for every node reached in the layer.
template <typename F>
void forEachNode(const std::vector<int>& block, const std::vector<int>& cost, int pens, F f) {
  for (size_t g = 0; g < block.size(); ++g) {
    if (block[g] < 0) continue;
    for (int p = 0; p < pens; ++p) {
      const int c = cost[static_cast<size_t>(block[g] + p)];
      if (c < kInfinite) f(static_cast<int>(g), p, c);
    }
  }
}

void RowSearch::carry(int column, int from, int to) {
  const Layer& l = layer(column, from);
  forEachNode(l.block, l.cost, pens_, [&](int g, int p, int c) {
    relax(column, to, g, p, c,
          Parent{g * pens_ + p, (uint8_t)column, (uint8_t)from, Op::kCarry, 0});
  });
}

// Every pen a node can change to: the foreground, the background or both,
// each from the cheapest node it can come from.
void RowSearch::setPen(int column, int from, int to) {
  carry(column, from, to);
  const Layer& l = layer(column, from);
  const int nf = static_cast<int>(fg_.size()), nb = static_cast<int>(bg_.size());
  std::vector<int> byBackground(static_cast<size_t>(nb)), byForeground(static_cast<size_t>(nf));
  for (size_t g = 0; g < l.block.size(); ++g) {
    if (l.block[g] < 0) continue;
    const int* cost = &l.cost[static_cast<size_t>(l.block[g])];
    int best = 0;
    std::fill(byBackground.begin(), byBackground.end(), -1);
    std::fill(byForeground.begin(), byForeground.end(), -1);
    for (int p = 0; p < pens_; ++p) {
      const int fi = p / nb, bi = p % nb;
      if (cost[p] < cost[best]) best = p;
      if (byBackground[bi] < 0 || cost[p] < cost[byBackground[bi]]) byBackground[bi] = p;
      if (byForeground[fi] < 0 || cost[p] < cost[byForeground[fi]]) byForeground[fi] = p;
    }
    if (cost[best] >= kInfinite) continue;
    const auto change = [&](int p, int q, int bytes, Op op) {
      if (cost[p] >= kInfinite) return;
      relax(column, to, static_cast<int>(g), q, cost[p] + bytes,
            Parent{static_cast<int>(g) * pens_ + p, (uint8_t)column, (uint8_t)from, op, 0});
    };
    for (int fi = 0; fi < nf; ++fi)
      for (int bi = 0; bi < nb; ++bi) {
        const int q = penOf(fi, bi);
        if (fi != 0) change(byBackground[bi], q, 3 + fgBytes_[fi], Op::kForeground);
        if (bi != 0) change(byForeground[fi], q, 3 + bgBytes_[bi], Op::kBackground);
        // Both at once, from a pen that differs in both (one that shares
        // either is better served above).
        if (fi != 0 && bi != 0 && best / nb != fi && best % nb != bi)
          change(best, q, 4 + fgBytes_[fi] + bgBytes_[bi], Op::kBothColors);
      }
  }
}

// At the start of the row, before anything on it: the screen from here
// down erased in the pen's background, once in a frame.
void RowSearch::eraseScreen(int column) {
  if (column != 1) return;
  const Layer& l = layer(column, kLostPen);
  forEachNode(l.block, l.cost, pens_, [&](int g, int p, int c) {
    const Group group = groupOf(g);
    const int bi = p % static_cast<int>(bg_.size());
    if (group.erased != 0 || group.line != 0 || group.run != 0 || bi == 0) return;
    Group erased = group;
    erased.erased = bi;
    const int e = groupId(erased);
    const Parent from{g * pens_ + p, (uint8_t)column, kLostPen, Op::kEraseScreen, 0};
    if (row_ == 1) relax(column, kLostErased, e, p, c + 4, from);  // ESC[2J
    Parent below = from;
    below.op = Op::kEraseBelow;
    relax(column, kHere, e, p, c + positionBytes(row_, 1) + 3, below);  // ESC[row;1H ESC[J
  });
}

void RowSearch::eraseLine(int column) {
  if (column > columns_) return;
  const Layer& l = layer(column, kHerePen);
  forEachNode(l.block, l.cost, pens_, [&](int g, int p, int c) {
    const int bi = p % static_cast<int>(bg_.size());
    if (bi == 0) return;
    Group group = groupOf(g);
    group.line = bi;
    group.run = 0;
    relax(column, kHereLine, groupId(group), p, c + 3,
          Parent{g * pens_ + p, (uint8_t)column, kHerePen, Op::kEraseLine, 0});
  });
}

void RowSearch::eraseRuns(int column) {
  if (column > columns_) return;
  const Layer& l = layer(column, kHereLinePen);
  forEachNode(l.block, l.cost, pens_, [&](int g, int p, int c) {
    const int bi = p % static_cast<int>(bg_.size());
    if (bi == 0) return;
    for (size_t k = 0; k < runs_.size(); ++k) {
      if (runs_[k].bi != bi || runs_[k].end < column) continue;
      Group group = groupOf(g);
      group.run = static_cast<int>(k) + 1;
      const int n = runs_[k].end - column + 1;
      relax(column, kHereRun, groupId(group), p, c + countedBytes(n),
            Parent{g * pens_ + p, (uint8_t)column, kHereLinePen, Op::kEraseRun, (int16_t)n});
    }
  });
}

void RowSearch::write(int column) {
  if (column > columns_) return;
  const Layer& l = layer(column, kReady);
  const Look& w = want_[column - 1];
  const bool lost = column == columns_ || mayBeWide(w.glyph);
  forEachNode(l.block, l.cost, pens_, [&](int g, int p, int c) {
    if (!penFits(w, p)) return;
    relax(column + 1, lost ? kLost : kHere, groupAt(g, column + 1), p, c + glyphBytes(w.glyph),
          Parent{g * pens_ + p, (uint8_t)column, kReady, Op::kWrite, 0});
  });
}

// From a cursor whose place is not known: a position on any column up to
// the first cell that needs work.
void RowSearch::hopFromLost(int column) {
  const Layer& l = layer(column, kLostErased);
  forEachNode(l.block, l.cost, pens_, [&](int g, int p, int c) {
    const Group group = groupOf(g);
    for (int to = column;; ++to) {
      if (to > columns_) {
        noteExit(column, kLostErased, g, p, c);
        return;
      }
      relax(to, kHere, groupAt(g, to), p, c + positionBytes(row_, to),
            Parent{g * pens_ + p, (uint8_t)column, kLostErased, Op::kPosition, (int16_t)to});
      if (!right(to, group)) return;
    }
  });
}

// From the cursor on this column, over cells that look right already: sent
// again in the pen, or ESC[nC.
void RowSearch::hopFromHere(int column) {
  const Layer& l = layer(column, kReady);
  forEachNode(l.block, l.cost, pens_, [&](int g, int p, int c) {
    const Group group = groupOf(g);
    int resend = 0;
    bool canResend = true;
    for (int k = column;; ++k) {
      if (k > columns_) {
        noteExit(column, kReady, g, p, c);
        return;
      }
      if (!right(k, group)) return;
      const Look shown = content(k, group);
      if (canResend && shown.glyph != 0 && !mayBeWide(shown.glyph) && penFits(shown, p))
        resend += glyphBytes(shown.glyph);
      else
        canResend = false;
      const int to = k + 1;
      if (to > columns_) continue;  // nothing left to hop to: the row is done
      const int n = to - column;
      const bool again = canResend && resend < countedBytes(n);
      relax(to, kHere, groupAt(g, to), p, c + (again ? resend : countedBytes(n)),
            Parent{g * pens_ + p, (uint8_t)column, kReady, again ? Op::kResend : Op::kForward,
                   (int16_t)n});
    }
  });
}

void RowSearch::noteExit(int column, int stage, int group, int pen, int cost) {
  const auto key = std::make_tuple(foregroundOf(pen), backgroundOf(pen),
                                   bg_[static_cast<size_t>(groupOf(group).erased)]);
  const auto at = exits_.find(key);
  if (at != exits_.end() && std::get<0>(at->second) <= cost) return;
  exits_[key] = std::make_tuple(cost, column, stage, group * pens_ + pen);
}

std::vector<Exit> RowSearch::run() {
  for (size_t k = 0; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    const int pen = penOf(indexOf(fg_, e.foreground), indexOf(bg_, e.background));
    const Group group{0, 0, indexOf(bg_, e.erased)};
    const Parent from{-1, 0, 0, Op::kEntry, static_cast<int16_t>(k)};
    relax(1, kLost, groupId(group), pen, e.cost, from);
    if (e.cursorColumn <= 0) continue;
    bool clear = true;
    for (int c = 1; c < e.cursorColumn && clear; ++c) clear = right(c, group);
    if (clear) relax(e.cursorColumn, kHere, groupId(group), pen, e.cost, from);
  }
  for (int column = 1; column <= columns_ + 1; ++column) {
    setPen(column, kLost, kLostPen);
    carry(column, kLostPen, kLostErased);
    eraseScreen(column);
    hopFromLost(column);
    setPen(column, kHere, kHerePen);
    carry(column, kHerePen, kHereLine);
    eraseLine(column);
    setPen(column, kHereLine, kHereLinePen);
    carry(column, kHereLinePen, kHereRun);
    eraseRuns(column);
    setPen(column, kHereRun, kReady);
    write(column);
    hopFromHere(column);
  }
  std::vector<Exit> exits;
  for (const auto& [key, where] : exits_) {
    Exit x;
    std::tie(x.foreground, x.background, x.erased) = key;
    x.cost = std::get<0>(where);
    x.bytes = bytesOf(std::get<1>(where), std::get<2>(where), std::get<3>(where), &x.entry);
    exits.push_back(x);
  }
  return exits;
}

// The bytes on the way to a node, from the entry it started from.
std::string RowSearch::bytesOf(int column, int stage, int node, int* entry) const {
  std::vector<std::string> pieces;
  for (;;) {
    const Layer& l = layer(column, stage);
    const int g = node / pens_, p = node % pens_;
    const Parent& from = l.parent[static_cast<size_t>(l.block[static_cast<size_t>(g)] + p)];
    if (from.op == Op::kEntry) {
      *entry = from.argument;
      break;
    }
    const int fromGroup = from.node / pens_;
    std::string piece;
    switch (from.op) {
      case Op::kEntry:
      case Op::kCarry:
        break;
      case Op::kForeground:
        piece = "\x1b[" + foregroundCode(foregroundOf(p)) + "m";
        break;
      case Op::kBackground:
        piece = "\x1b[" + backgroundCode(backgroundOf(p)) + "m";
        break;
      case Op::kBothColors:
        piece =
            "\x1b[" + foregroundCode(foregroundOf(p)) + ";" + backgroundCode(backgroundOf(p)) + "m";
        break;
      case Op::kEraseScreen:
        piece = "\x1b[2J";
        break;
      case Op::kEraseBelow:
        piece = position(row_, 1) + "\x1b[J";
        break;
      case Op::kEraseLine:
        piece = "\x1b[K";
        break;
      case Op::kEraseRun:
        piece = counted(from.argument, 'X');
        break;
      case Op::kWrite:
        term::appendUtf8(piece, want_[from.column - 1].glyph);
        break;
      case Op::kForward:
        piece = counted(from.argument, 'C');
        break;
      case Op::kResend:
        for (int k = from.column; k < from.column + from.argument; ++k)
          term::appendUtf8(piece, content(k, groupOf(fromGroup)).glyph);
        break;
      case Op::kPosition:
        piece = position(row_, from.argument);
        break;
    }
    pieces.push_back(piece);
    column = from.column;
    stage = from.stage;
    node = from.node;
  }
  std::string bytes;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) bytes += *it;
  return bytes;
}

// What an SGR from one pen to another costs.
template <typename P>
int penChange(const P& from, const P& to) {
  const bool fg = from.foreground != to.foreground, bg = from.background != to.background;
  if ((fg && to.foreground < 0) || (bg && to.background < 0)) return kInfinite;
  if (!fg && !bg) return 0;
  const int f = fg ? static_cast<int>(foregroundCode(to.foreground).size()) : 0;
  const int b = bg ? static_cast<int>(backgroundCode(to.background).size()) : 0;
  return 3 + f + b + (fg && bg ? 1 : 0);
}

bool needsNothing(const Look* before, const Look* want, int columns, int erased) {
  for (int c = 0; c < columns; ++c)
    if (!looksRight(erased < 0 ? before[c] : blankIn(erased), want[c])) return false;
  return true;
}

}  // namespace

Floor fewestBytes(const std::vector<Look>& before, const std::vector<Look>& after, int columns,
                  int rows, const TerminalStart& start) {
  // Between rows: the pen, the erase below in force, and whether the cursor
  // is still where the frame found it; the cheapest cost of each, the state
  // above it came from and the row's bytes.
  struct Between {
    int foreground, background, erased;
    bool untouched;
    int cost;
    int from;
    std::string bytes;
  };
  std::vector<std::vector<Between>> between(static_cast<size_t>(rows) + 1);
  between[0].push_back(
      Between{start.penForeground, start.penBackground, -1, true, 0, -1, std::string()});
  for (int row = 1; row <= rows; ++row) {
    const Look* was = &before[static_cast<size_t>((row - 1) * columns)];
    const Look* want = &after[static_cast<size_t>((row - 1) * columns)];
    const Look* next = row < rows ? &after[static_cast<size_t>(row * columns)] : nullptr;
    const Look* nextWas = row < rows ? &before[static_cast<size_t>(row * columns)] : nullptr;
    const std::vector<Between>& above = between[static_cast<size_t>(row - 1)];
    std::vector<Entry> entries;
    for (const Between& b : above)
      entries.push_back(Entry{b.foreground, b.background, b.erased, b.cost,
                              b.untouched && row == start.cursorRow ? start.cursorColumn : 0});
    std::map<std::tuple<int, int, int, bool>, Between> best;
    const auto keep = [&](const Between& b) {
      const auto key = std::make_tuple(b.foreground, b.background, b.erased, b.untouched);
      const auto at = best.find(key);
      if (at == best.end() || b.cost < at->second.cost) best[key] = b;
    };
    for (size_t k = 0; k < above.size(); ++k)
      if (needsNothing(was, want, columns, above[k].erased)) {
        Between b = above[k];
        b.from = static_cast<int>(k);
        b.bytes.clear();
        keep(b);
      }
    RowSearch search(row, columns, was, want, nextWas, next, entries);
    for (const Exit& x : search.run())
      keep(Between{x.foreground, x.background, x.erased, false, x.cost, x.entry, x.bytes});
    // A state that costs as much as the cheapest with the same erase below
    // and a change of pen adds nothing.
    std::vector<Between>& here = between[static_cast<size_t>(row)];
    for (auto& [key, b] : best) {
      bool dominated = false;
      for (auto& [otherKey, o] : best)
        if (&o != &b && o.erased == b.erased && o.untouched >= b.untouched &&
            o.cost + penChange(o, b) <= b.cost)
          dominated = true;
      if (!dominated) here.push_back(b);
    }
  }
  const std::vector<Between>& last = between[static_cast<size_t>(rows)];
  size_t cheapest = 0;
  for (size_t k = 1; k < last.size(); ++k)
    if (last[k].cost < last[cheapest].cost) cheapest = k;
  std::vector<const std::string*> pieces;
  int at = static_cast<int>(cheapest);
  for (int row = rows; row >= 1; --row) {
    const Between& b = between[static_cast<size_t>(row)][static_cast<size_t>(at)];
    pieces.push_back(&b.bytes);
    at = b.from;
  }
  Floor floor;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) floor.frame += **it;
  if (!floor.frame.empty()) floor.frame = kBeginSync + floor.frame + kEndSync;
  floor.bytes = floor.frame.size();
  return floor;
}

}  // namespace ta::bench
