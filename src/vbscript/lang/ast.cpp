/*
 * Maps byte offsets in source text to lines and columns for error reports, and counts a unit's
 * syntax-tree nodes. SourceText builds a table of line starts once, at construction; place then
 * answers with a binary search of that table and lineText with a direct index into it. countNodes
 * walks the top-level block and every procedure body, class methods included, and counts each
 * statement and expression once.
 */
#include "vbscript/lang/ast.h"

#include <algorithm>

namespace vareru::vbs {

// Lines end at "\r\n", "\r" or "\n", as the lexer counts them.
SourceText::SourceText(std::string_view source, std::string_view sourceName) : text(source), name(sourceName) {
  lineStarts.push_back(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') continue;
    // "\r\n" is a single break: the index steps over the '\n', so "a\r\nb" gives line starts {0,
    // 3}.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    // A break at the very end adds a start equal to text.size(), which is an empty last line.
    lineStarts.push_back(static_cast<uint32_t>(i + 1));
  }
}

SourceText::Place SourceText::place(SourcePos pos) const {
  auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos);
  size_t line = static_cast<size_t>(it - lineStarts.begin());
  // This is reached only for an offset before the first start, that is, inside the byte order
  // mark, which is reported as 1:1.
  if (line == 0) return {1, 1};
  return {static_cast<int>(line), static_cast<int>(pos - lineStarts[line - 1]) + 1};
}

std::string SourceText::lineText(int line) const {
  // A line outside 1..lineStarts.size() gives an empty string.
  if (line < 1 || static_cast<size_t>(line) > lineStarts.size()) return std::string();
  size_t start = lineStarts[static_cast<size_t>(line - 1)];
  // The returned text stops before the line break.
  size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

namespace {

// Walks a tree with an explicit stack, so a tree of any depth is counted.
struct NodeCounter {
  // Expressions waiting to be counted; statements recurse through block, and only expressions use
  // this stack.
  std::vector<const Expr*> exprs;
  size_t count = 0;

  void expr(const Expr* e) {
    // Null children, such as an absent Step or a Do with no condition, are neither pushed nor
    // counted.
    if (e) exprs.push_back(e);
  }
  void block(const Block& b) {
    for (const Stmt* s : b) stmt(*s);
  }
  void stmt(const Stmt& s) {
    ++count;
    switch (s.kind) {
      // Assign and Set share the same union layout.
      case StmtKind::Assign: case StmtKind::Set: expr(s.assign.target); expr(s.assign.value); break;
      case StmtKind::Call: expr(s.call.target); break;
      case StmtKind::If:
        for (uint32_t i = 0; i < s.ifs.count; ++i) {
          expr(s.ifs.arms[i].condition);
          block(s.ifs.arms[i].body);
        }
        block(s.ifs.elseBody);
        break;
      case StmtKind::Select:
        expr(s.select.subject);
        for (uint32_t i = 0; i < s.select.count; ++i) {
          for (Expr* v : s.select.arms[i].values) expr(v);
          block(s.select.arms[i].body);
        }
        break;
      case StmtKind::For:
        expr(s.forLoop.var); expr(s.forLoop.from); expr(s.forLoop.to); expr(s.forLoop.step);
        block(s.forLoop.body);
        break;
      case StmtKind::ForEach: expr(s.forEach.var); expr(s.forEach.collection); block(s.forEach.body); break;
      case StmtKind::Do: expr(s.doLoop.condition); block(s.doLoop.body); break;
      case StmtKind::While: expr(s.whileLoop.condition); block(s.whileLoop.body); break;
      case StmtKind::With: expr(s.with.object); block(s.with.body); break;
      case StmtKind::Dim: case StmtKind::ReDim: case StmtKind::Erase:
        for (const DimItem& d : s.items())
          for (Expr* b : d.bounds) expr(b);
        break;
      case StmtKind::Randomize: expr(s.seed); break;
      default: break;
    }
    // This count includes expressions this statement pushed before its nested blocks ran, if a
    // nested statement has not drained them already; either way each is counted once.
    drain();
  }
  void drain() {
    while (!exprs.empty()) {
      const Expr* e = exprs.back();
      exprs.pop_back();
      // Each expression is counted when it is popped, and its children are pushed after it.
      ++count;
      switch (e->kind) {
        case ExprKind::Member: expr(e->member.object); break;
        case ExprKind::Call:
          expr(e->call.callee);
          for (Expr* a : e->args()) expr(a);
          break;
        // Unary and Paren keep their operand in binary.left.
        case ExprKind::Unary: case ExprKind::Paren: expr(e->binary.left); break;
        case ExprKind::Binary: expr(e->binary.left); expr(e->binary.right); break;
        case ExprKind::Chain:
          expr(e->chain.first);
          for (uint32_t i = 0; i < e->chain.count; ++i) expr(e->chain.links[i].operand);
          break;
        default: break;
      }
    }
  }
};

}  // namespace

size_t countNodes(const Unit& unit) {
  NodeCounter c;
  c.block(unit.top);
  // Module-level procedures come first, then each class's procedures, so every body is walked
  // exactly once.
  for (const auto& p : unit.procs) c.block(p->body);
  for (const auto& cls : unit.classes)
    for (const auto& p : cls->procs) c.block(p->body);
  return c.count;
}

}  // namespace vareru::vbs
