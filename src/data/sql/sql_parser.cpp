// A recursive-descent reader of SELECT statements. It knows enough of the dialects of Access,
// SQL Server, MySQL, Oracle and PostgreSQL to find the result columns, tables, joins and
// clauses of the statements people write; it does not check names against a database.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/text.h"
#include "data/sql/sql_lexer.h"
#include "data/sql/sql_syntax.h"

namespace vareru::data {

namespace {

// Nesting deeper than this (parentheses, subqueries) is refused rather than risking the stack.
constexpr int kMaxDepth = 200;

// Words here can never be bare names or unquoted aliases. This is what lets "SELECT a FROM t" stop
// the alias search at FROM, and lets a join loop see LEFT or ON as keywords rather than as table
// aliases.
constexpr std::array<std::string_view, 40> kReserved = {
    "SELECT", "FROM",  "WHERE",  "GROUP",  "ORDER", "HAVING",    "UNION",  "INNER",   "LEFT",  "RIGHT",
    "JOIN",   "ON",    "FULL",   "CROSS",  "OUTER", "INTO",      "LIMIT",  "OFFSET",  "PIVOT", "AND",
    "OR",     "NOT",   "AS",     "EXCEPT", "INTERSECT", "MINUS", "NATURAL", "USING", "WITH",  "FETCH",
    "FOR",    "WINDOW", "IN",    "IS",     "LIKE",  "BETWEEN",   "WHEN",   "THEN",    "ELSE",  "END"};

bool isReserved(std::string_view w) {
  return std::any_of(kReserved.begin(), kReserved.end(), [&](std::string_view r) { return text::iequals(r, w); });
}

// One parser per statement. It holds the token vector, a cursor `pos_` that only moves forward,
// and a nesting counter. Each reading method consumes exactly the tokens of its construct and
// leaves `pos_` on the first token after it.
class Parser {
 public:
  // Tokenizing happens in the constructor, so a lexing SqlSyntaxError is raised before any parsing
  // starts; `sql_` is only a view, so the caller's text must outlive the parse.
  Parser(std::string_view sql, DBMSKind dialect) : sql_(sql), dialect_(dialect), toks_(tokenizeSql(sql, dialect)) {}

  // With `nested` true (subqueries, derived tables, parenthesized UNION parts) reading stops at
  // the first unknown token and leaves the closing ')' to the caller; at top level every token up
  // to End must be used.
  std::shared_ptr<SqlStatement> statement(bool nested) {
    auto st = std::make_shared<SqlStatement>();
    st->text = std::string(sql_);
    // The declaration's contents are skipped token by token; only the flag is kept, and a missing
    // ';' fails in expectSymbol.
    if (isWord("PARAMETERS")) {
      // PARAMETERS [name] type, ...; — the declaration ends at the first semicolon.
      st->parameters = true;
      while (!atEnd() && !isSymbol(";")) ++pos_;
      expectSymbol(";");
    }
    std::unique_ptr<SqlExpr> transformValue;
    if (acceptWord("TRANSFORM")) {
      st->transform = true;
      transformValue = expr();
      if (acceptWord("AS")) namePart();
    }
    st->selects.push_back(selectCore());
    // setOps[i] joins selects[i] and selects[i + 1], so setOps always has one entry fewer than
    // selects. MINUS is stored as "EXCEPT", and UNION DISTINCT as plain "UNION".
    for (;;) {
      std::string op;
      if (acceptWord("UNION")) {
        op = acceptWord("ALL") ? "UNION ALL" : "UNION";
        acceptWord("DISTINCT");
      }
      else if (acceptWord("INTERSECT")) op = "INTERSECT";
      else if (acceptWord("EXCEPT") || acceptWord("MINUS")) op = "EXCEPT";
      else break;
      st->setOps.push_back(op);
      st->selects.push_back(selectCore());
    }
    // ORDER BY is read here and not in selectCore, so it belongs to the whole statement, including
    // every SELECT of a UNION.
    if (acceptWord("ORDER")) {
      expectWord("BY");
      do {
        SqlOrderItem o;
        o.expr = expr();
        if (acceptWord("DESC") || acceptWord("DESCENDING")) o.descending = true;
        else if (!acceptWord("ASC")) acceptWord("ASCENDING");
        st->orderBy.push_back(std::move(o));
      } while (acceptSymbol(","));
    }
    if (st->transform) {
      expectWord("PIVOT");
      expr();
      if (acceptWord("IN")) parenthesizedList();
    }
    // Only the first number of "LIMIT n, m" or "LIMIT n OFFSET m" is stored; the second is read
    // and dropped. A lone OFFSET stores nothing.
    if (acceptWord("LIMIT")) {
      st->limit = number();
      if (acceptSymbol(",") || acceptWord("OFFSET")) number();
    } else if (acceptWord("OFFSET")) {
      number();
      acceptWord("ROWS") || acceptWord("ROW");
    }
    // "FETCH FIRST 5 ROWS ONLY" sets limit to 5, while "FETCH NEXT ROW ONLY" has no count and
    // leaves limit as it was.
    if (acceptWord("FETCH")) {
      if (!acceptWord("FIRST")) expectWord("NEXT");
      if (!isWord("ROW") && !isWord("ROWS")) st->limit = number();
      if (!acceptWord("ROWS")) expectWord("ROW");
      expectWord("ONLY");
    }
    if (acceptWord("FOR")) {
      // FOR UPDATE / FOR READ ONLY and the like: nothing the readers need.
      while (!atEnd() && !isSymbol(";") && !isSymbol(")")) ++pos_;
    }
    // Any number of trailing semicolons is allowed, but any other token left over fails with its
    // position.
    if (!nested) {
      while (acceptSymbol(";")) {}
      if (!atEnd()) fail("unexpected text after the statement");
    }
    return st;
  }

 private:
  // ---- token helpers ----
  const Token& peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
  bool atEnd() const { return peek().kind == TokenKind::End; }
  bool isWord(std::string_view w, size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Word && text::iequals(peek(ahead).text, w);
  }
  bool isSymbol(std::string_view s, size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Symbol && peek(ahead).text == s;
  }
  bool acceptWord(std::string_view w) {
    if (!isWord(w)) return false;
    ++pos_;
    return true;
  }
  bool acceptSymbol(std::string_view s) {
    if (!isSymbol(s)) return false;
    ++pos_;
    return true;
  }
  void expectWord(std::string_view w) {
    if (!acceptWord(w)) fail("expected " + std::string(w));
  }
  void expectSymbol(std::string_view s) {
    if (!acceptSymbol(s)) fail("expected '" + std::string(s) + "'");
  }
  // The error offset is the begin of the token at the cursor; at the End token it is the
  // statement's length, which the message calls the end of the statement.
  [[noreturn]] void fail(const std::string& what) const {
    const Token& t = peek();
    std::string near = t.kind == TokenKind::End ? "the end of the statement" : "'" + t.text + "'";
    throw SqlSyntaxError{"Syntax error: " + what + " near " + near, t.begin};
  }
  // Only Number tokens are accepted, so "TOP 10" works while "TOP @n" fails; the text is converted
  // with strtod.
  double number() {
    if (peek().kind != TokenKind::Number) fail("expected a number");
    return std::strtod(toks_[pos_++].text.c_str(), nullptr);
  }
  // Each recursive reading method holds one guard, so depth_ counts the active levels and goes
  // back down on every return and on exceptions unwinding through them. Past 200 levels the parse
  // fails with an error.
  struct DepthGuard {
    explicit DepthGuard(Parser& p) : p(p) {
      if (++p.depth_ > kMaxDepth) p.fail("statement nested too deeply");
    }
    ~DepthGuard() { --p.depth_; }
    Parser& p;
  };

  // A name part: a bare word that is not reserved, or a quoted name.
  bool atName() const {
    // The lookahead test for an optional name: a quoted name always counts, and a bare word counts
    // only when it is not reserved.
    const Token& t = peek();
    return t.kind == TokenKind::Quoted || (t.kind == TokenKind::Word && !isReserved(t.text));
  }
  // Unlike atName, this accepts any Word, reserved or not, so it is used where a name must come,
  // such as after AS.
  std::string namePart() {
    const Token& t = peek();
    if (t.kind != TokenKind::Quoted && t.kind != TokenKind::Word) fail("expected a name");
    ++pos_;
    return t.text;
  }
  // name(.name)* with Access's "!" as a separator too.
  std::vector<std::string> qualifiedName() {
    // A dot or '!' joins only when a name follows it. "dbo.Orders.ID" gives {dbo, Orders, ID} and
    // "Forms!F!C" gives {Forms, F, C}, while in "t.*" the dot is left for primary to read as a
    // qualified star.
    std::vector<std::string> parts{namePart()};
    while ((isSymbol(".") || isSymbol("!")) &&
           (peek(1).kind == TokenKind::Word || peek(1).kind == TokenKind::Quoted)) {
      ++pos_;
      parts.push_back(namePart());
    }
    return parts;
  }

  // ---- SELECT ----
  SqlSelect selectCore() {
    DepthGuard guard(*this);
    // A parenthesized part is read as a whole nested statement, and only its single SELECT is
    // kept. "(a UNION b)" as one part is refused so that setOps keeps lining up with selects.
    if (isSymbol("(") && (isWord("SELECT", 1) || isSymbol("(", 1))) {
      // A parenthesized SELECT as a UNION part.
      ++pos_;
      auto inner = statement(true);
      expectSymbol(")");
      if (inner->selects.size() != 1) fail("nested set operations are not supported");
      return std::move(inner->selects.front());
    }
    expectWord("SELECT");
    SqlSelect s;
    // Modifiers can come in any order and combination, such as "DISTINCT TOP (5) PERCENT WITH
    // TIES"; the loop ends at the first word that is not a modifier.
    for (;;) {
      if (acceptWord("DISTINCTROW")) s.distinctRow = true;
      else if (acceptWord("DISTINCT")) s.distinct = true;
      else if (acceptWord("ALL")) {}
      else if (acceptWord("TOP")) {
        bool paren = acceptSymbol("(");
        s.top = number();
        if (paren) expectSymbol(")");
        if (acceptWord("PERCENT")) s.topPercent = true;
        if (acceptWord("WITH")) expectWord("TIES");
      } else {
        break;
      }
    }
    // At least one item is required; the list ends at the first token after an item that is not a
    // comma.
    do s.items.push_back(selectItem());
    while (acceptSymbol(","));
    // Only the INTO flag is kept; the target table's name is read and thrown away.
    if (acceptWord("INTO")) {
      s.into = true;
      qualifiedName();
    }
    if (acceptWord("FROM")) from(s);
    if (acceptWord("WHERE")) s.where = expr();
    if (acceptWord("GROUP")) {
      expectWord("BY");
      do s.groupBy.push_back(expr());
      while (acceptSymbol(","));
    }
    if (acceptWord("HAVING")) s.having = expr();
    if (acceptWord("WITH")) {
      expectWord("OWNERACCESS");
      expectWord("OPTION");
    }
    return s;
  }

  // `text` is the exact slice of the statement from the first token's begin to the last consumed
  // token's end, so spacing and quotes stay as written. For example "Qty *  Price AS Total" gives
  // the text "Qty *  Price" and the alias Total.
  SqlSelectItem selectItem() {
    SqlSelectItem item;
    size_t b = peek().begin;
    item.expr = expr();
    item.text = std::string(sql_.substr(b, toks_[pos_ - 1].end - b));
    if (acceptWord("AS")) {
      if (peek().kind == TokenKind::String) item.alias = toks_[pos_++].text;
      else item.alias = namePart();
    } else if (atName() || (peek().kind == TokenKind::String && dialect_ != DBMSKind::Access)) {
      item.alias = toks_[pos_++].text;
    }
    return item;
  }

  // ---- FROM ----
  void from(SqlSelect& s) {
    // Each comma-separated FROM term gets its own group number, and every table inside one term
    // (its joins and nested parentheses) shares it. For "FROM a JOIN b ON ..., c" a and b are in
    // group 0 and c is in group 1.
    int group = 0;
    do {
      fromTerm(s, group++);
    } while (acceptSymbol(","));
  }

  // A table followed by joins; returns the indexes of the tables it holds.
  std::vector<int> fromTerm(SqlSelect& s, int group) {
    // `left` grows as each join is read, so it always holds the indexes of every table read so far
    // in this term.
    DepthGuard guard(*this);
    std::vector<int> left = tablePrimary(s, group);
    for (;;) {
      std::string type;
      if (acceptWord("INNER")) type = "INNER";
      else if (acceptWord("LEFT")) type = "LEFT";
      else if (acceptWord("RIGHT")) type = "RIGHT";
      else if (acceptWord("FULL")) type = "FULL";
      else if (acceptWord("CROSS")) type = "CROSS";
      else if (acceptWord("NATURAL")) type = "INNER";
      else if (isWord("JOIN")) type = "INNER";
      else break;
      // "INNER LEFT JOIN" is refused here, and so is "NATURAL LEFT JOIN", because NATURAL is
      // recorded as INNER.
      if (type == "LEFT" || type == "RIGHT" || type == "FULL") acceptWord("OUTER");
      if (type == "INNER" && (isWord("LEFT") || isWord("RIGHT"))) fail("expected JOIN");
      expectWord("JOIN");
      std::vector<int> right = tablePrimary(s, group);
      SqlJoin j;
      j.type = type;
      // USING's column list is read and dropped, which leaves the condition null, so pickLeft
      // falls back to the last table on the left.
      if (acceptWord("ON")) {
        j.condition = expr();
      } else if (acceptWord("USING")) {
        parenthesizedList();
      }
      // When the right side is a parenthesized join, its first table stands for it in the join
      // record.
      j.right = right.front();
      j.left = pickLeft(s, left, j.condition.get());
      s.joins.push_back(std::move(j));
      // The right side's tables join `left` after the join is recorded, so a later join's
      // condition can name them.
      left.insert(left.end(), right.begin(), right.end());
    }
    return left;
  }

  // The left table of a join: the table of the left side that the condition names, else the
  // last table of the left side.
  static int pickLeft(const SqlSelect& s, const std::vector<int>& left, const SqlExpr* cond) {
    // The column qualifiers are tried in the order collectColumns finds them. For "a JOIN b ON ...
    // JOIN c ON a.id = c.aid", left is [a, b], and a.id names a first, so a is the left table
    // rather than the last one, b.
    if (cond) {
      std::vector<const SqlExpr*> columns;
      collectColumns(cond, columns);
      for (const SqlExpr* c : columns) {
        if (c->parts.size() < 2) continue;
        const std::string& q = c->parts[c->parts.size() - 2];
        for (int i : left)
          if (text::iequals(s.tables[static_cast<size_t>(i)].exposedName(), q)) return i;
      }
    }
    return left.back();
  }

  // The walk is depth-first over args in order. It does not enter subqueries, because those hang
  // from `subquery` and not from `args`.
  static void collectColumns(const SqlExpr* e, std::vector<const SqlExpr*>& out) {
    if (!e) return;
    if (e->kind == SqlExpr::Kind::Column) out.push_back(e);
    for (const auto& a : e->args) collectColumns(a.get(), out);
  }

  // A '(' opens a derived table when SELECT follows, possibly behind more parentheses. Otherwise
  // it is a parenthesized join such as "(a INNER JOIN b ON ...) INNER JOIN c ON ...", whose tables
  // are added directly to this SELECT.
  std::vector<int> tablePrimary(SqlSelect& s, int group) {
    if (isSymbol("(")) {
      if (isWord("SELECT", 1) || (isSymbol("(", 1) && subqueryAhead())) {
        ++pos_;
        SqlTableRef t;
        t.subquery = statement(true);
        expectSymbol(")");
        t.group = group;
        t.alias = tableAlias();
        s.tables.push_back(std::move(t));
        return {static_cast<int>(s.tables.size() - 1)};
      }
      ++pos_;
      std::vector<int> inner = fromTerm(s, group);
      expectSymbol(")");
      // "(a JOIN b ON ...) AS x" is rare but legal in some dialects; the alias is dropped.
      tableAlias();
      return inner;
    }
    SqlTableRef t;
    t.parts = qualifiedName();
    t.group = group;
    // The external database path is checked to be a string and then skipped; nothing of it is
    // stored.
    if (acceptWord("IN")) {
      // Access: FROM t IN 'other.mdb'
      if (peek().kind != TokenKind::String) fail("expected a database path");
      ++pos_;
    }
    t.alias = tableAlias();
    s.tables.push_back(std::move(t));
    return {static_cast<int>(s.tables.size() - 1)};
  }

  // Looks past a run of '(' without moving the cursor: "((SELECT" gives true and "((a JOIN" gives
  // false.
  bool subqueryAhead() const {
    size_t i = pos_;
    while (i < toks_.size() && toks_[i].kind == TokenKind::Symbol && toks_[i].text == "(") ++i;
    return i < toks_.size() && toks_[i].kind == TokenKind::Word && text::iequals(toks_[i].text, "SELECT");
  }

  std::string tableAlias() {
    if (acceptWord("AS")) return namePart();
    if (atName()) return namePart();
    return "";
  }

  // An empty "()" is allowed; the expressions are read only to get past them, and their values are
  // dropped.
  void parenthesizedList() {
    expectSymbol("(");
    if (!isSymbol(")")) {
      do expr();
      while (acceptSymbol(","));
    }
    expectSymbol(")");
  }

  // ---- expressions, loosest binding first ----
  std::unique_ptr<SqlExpr> node(SqlExpr::Kind k, size_t begin) {
    auto e = std::make_unique<SqlExpr>();
    e->kind = k;
    e->begin = begin;
    return e;
  }
  // The span runs from the left operand's begin to the right operand's end, so it covers the whole
  // operation.
  std::unique_ptr<SqlExpr> binary(std::string op, std::unique_ptr<SqlExpr> l, std::unique_ptr<SqlExpr> r) {
    auto e = node(SqlExpr::Kind::Binary, l->begin);
    e->op = std::move(op);
    e->end = r->end;
    e->args.push_back(std::move(l));
    e->args.push_back(std::move(r));
    return e;
  }
  void close(SqlExpr& e) { e.end = toks_[pos_ - 1].end; }

  std::unique_ptr<SqlExpr> expr() {
    DepthGuard guard(*this);
    auto l = andExpr();
    while (isWord("OR") || isWord("XOR") || (isSymbol("||") && dialect_ == DBMSKind::MySql)) {
      // Operators are upper-cased so that "or" and "Or" come out the same; in MySQL, "||" is
      // stored as OR.
      std::string op = text::upper(toks_[pos_++].text);
      if (op == "||") op = "OR";
      l = binary(op, std::move(l), andExpr());
    }
    return l;
  }
  std::unique_ptr<SqlExpr> andExpr() {
    auto l = notExpr();
    while (acceptWord("AND")) l = binary("AND", std::move(l), notExpr());
    return l;
  }
  std::unique_ptr<SqlExpr> notExpr() {
    if (isWord("NOT")) {
      DepthGuard guard(*this);
      // NOT calls itself, so "NOT NOT x" becomes two nested Unary nodes.
      size_t b = toks_[pos_++].begin;
      auto e = node(SqlExpr::Kind::Unary, b);
      e->op = "NOT";
      e->args.push_back(notExpr());
      close(*e);
      return e;
    }
    return comparison();
  }
  std::unique_ptr<SqlExpr> comparison() {
    auto l = concat();
    for (;;) {
      static constexpr std::string_view kOps[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
      bool isOp = false;
      for (auto o : kOps)
        if (isSymbol(o)) isOp = true;
      if (isOp) {
        std::string op = toks_[pos_++].text;
        if (op == "!=") op = "<>";
        // A quantifier after the operator is skipped; the parenthesized subquery that follows is
        // then read by primary as a Subquery node.
        if (isWord("ANY") || isWord("ALL") || isWord("SOME")) ++pos_;
        l = binary(op, std::move(l), concat());
        continue;
      }
      bool negated = false;
      // NOT is taken here only when LIKE, IN, BETWEEN or ILIKE is the very next word, so "a NOT
      // LIKE b" sets negated on the LIKE node.
      if (isWord("NOT") && (isWord("LIKE", 1) || isWord("IN", 1) || isWord("BETWEEN", 1) || isWord("ILIKE", 1))) {
        negated = true;
        ++pos_;
      }
      if (acceptWord("LIKE") || acceptWord("ILIKE")) {
        // ILIKE is stored as LIKE; an ESCAPE value becomes a third argument after the operands.
        auto e = binary("LIKE", std::move(l), concat());
        e->negated = negated;
        if (acceptWord("ESCAPE")) e->args.push_back(concat());
        close(*e);
        l = std::move(e);
      } else if (acceptWord("BETWEEN")) {
        auto e = node(SqlExpr::Kind::Between, l->begin);
        e->negated = negated;
        e->args.push_back(std::move(l));
        // The bounds are read with concat rather than expr, because expr would swallow "low AND
        // high" as a conjunction; args end up as [value, low, high].
        e->args.push_back(concat());
        expectWord("AND");
        e->args.push_back(concat());
        close(*e);
        l = std::move(e);
      } else if (acceptWord("IN")) {
        auto e = node(SqlExpr::Kind::In, l->begin);
        e->negated = negated;
        e->args.push_back(std::move(l));
        expectSymbol("(");
        // For "IN (SELECT ...)" args holds only the tested value and the list lives in `subquery`;
        // otherwise args is the value followed by each listed expression.
        if (isWord("SELECT")) {
          e->subquery = statement(true);
        } else if (!isSymbol(")")) {
          do e->args.push_back(expr());
          while (acceptSymbol(","));
        }
        expectSymbol(")");
        close(*e);
        l = std::move(e);
      } else if (acceptWord("IS")) {
        auto e = node(SqlExpr::Kind::IsNull, l->begin);
        e->negated = acceptWord("NOT");
        expectWord("NULL");
        e->args.push_back(std::move(l));
        close(*e);
        l = std::move(e);
      } else {
        if (negated) fail("expected LIKE, IN or BETWEEN");
        return l;
      }
    }
  }
  std::unique_ptr<SqlExpr> concat() {
    auto l = additive();
    // "&", and "||" outside MySQL, are both stored as "&", while "|" keeps its own op; in Oracle
    // "a || b" becomes a Binary "&".
    while (isSymbol("&") || (isSymbol("||") && dialect_ != DBMSKind::MySql) || isSymbol("|")) {
      std::string op = toks_[pos_++].text;
      l = binary(op == "|" ? "|" : "&", std::move(l), additive());
    }
    return l;
  }
  std::unique_ptr<SqlExpr> additive() {
    auto l = multiplicative();
    while (isSymbol("+") || isSymbol("-")) {
      std::string op = toks_[pos_++].text;
      l = binary(op, std::move(l), multiplicative());
    }
    return l;
  }
  std::unique_ptr<SqlExpr> multiplicative() {
    auto l = power();
    // "\" is Access integer division. MOD and DIV are words, which is why the op is upper-cased.
    while (isSymbol("*") || isSymbol("/") || isSymbol("\\") || isSymbol("%") || isWord("MOD") || isWord("DIV")) {
      std::string op = text::upper(toks_[pos_++].text);
      l = binary(op, std::move(l), power());
    }
    return l;
  }
  std::unique_ptr<SqlExpr> power() {
    auto l = unary();
    // "^" is left-associative here, so "2^3^2" becomes (2^3)^2. A "::" cast adds no node: the type
    // and any "(10,2)" are skipped, and the operand's end is stretched over them.
    while (isSymbol("^") || isSymbol("::")) {
      if (toks_[pos_++].text == "::") {
        // PostgreSQL cast: the type name follows.
        qualifiedName();
        if (acceptSymbol("(")) {
          while (!atEnd() && !isSymbol(")")) ++pos_;
          expectSymbol(")");
        }
        close(*l);
        continue;
      }
      l = binary("^", std::move(l), unary());
    }
    return l;
  }
  std::unique_ptr<SqlExpr> unary() {
    // Signs call themselves, so "- -x" nests two Unary nodes.
    if (isSymbol("-") || isSymbol("+")) {
      DepthGuard guard(*this);
      size_t b = peek().begin;
      std::string op = toks_[pos_++].text;
      auto e = node(SqlExpr::Kind::Unary, b);
      e->op = op;
      e->args.push_back(unary());
      close(*e);
      return e;
    }
    return primary();
  }

  std::unique_ptr<SqlExpr> primary() {
    DepthGuard guard(*this);
    const Token& t = peek();
    size_t b = t.begin;
    switch (t.kind) {
      case TokenKind::Number: {
        auto e = node(SqlExpr::Kind::Literal, b);
        double d = std::strtod(t.text.c_str(), nullptr);
        // A number with no '.', 'e' or 'E' that fits in int32 becomes an int32 literal.
        // "3000000000" and "1.0" both become doubles.
        bool integral = t.text.find_first_of(".eE") == std::string::npos && d >= -2147483648.0 && d <= 2147483647.0;
        e->value = integral ? Variant(static_cast<int32_t>(d)) : Variant(d);
        ++pos_;
        close(*e);
        return e;
      }
      case TokenKind::String: case TokenKind::Date: {
        auto e = node(SqlExpr::Kind::Literal, b);
        e->value = Variant(t.text);
        // The op records the literal's form: "#" for a date and "'" for a string. Number and NULL
        // literals keep an empty op.
        e->op = t.kind == TokenKind::Date ? "#" : "'";
        ++pos_;
        close(*e);
        return e;
      }
      case TokenKind::Parameter: {
        auto e = node(SqlExpr::Kind::Parameter, b);
        e->op = t.text;
        ++pos_;
        close(*e);
        return e;
      }
      case TokenKind::Symbol:
        if (t.text == "*") {
          auto e = node(SqlExpr::Kind::Star, b);
          ++pos_;
          close(*e);
          return e;
        }
        if (t.text == "(") {
          ++pos_;
          if (isWord("SELECT")) {
            auto e = node(SqlExpr::Kind::Subquery, b);
            e->subquery = statement(true);
            expectSymbol(")");
            close(*e);
            return e;
          }
          auto inner = expr();
          // "(a, b)" becomes a Function node with an empty op whose args are the row's values.
          if (isSymbol(",")) {
            // A row value "(a, b)": kept as a function without a name.
            auto e = node(SqlExpr::Kind::Function, b);
            e->args.push_back(std::move(inner));
            while (acceptSymbol(",")) e->args.push_back(expr());
            expectSymbol(")");
            close(*e);
            return e;
          }
          expectSymbol(")");
          // The inner expression's span is widened to take in the parentheses themselves, and no
          // extra node is made for them.
          inner->begin = b;
          close(*inner);
          return inner;
        }
        // "{fn UCASE(x)}" becomes a Function with op "fn" and one argument; the word after '{' is
        // taken as the op only when there is one.
        if (t.text == "{") {
          // ODBC escape: {fn ...}, {d '...'}, {ts '...'}
          ++pos_;
          auto e = node(SqlExpr::Kind::Function, b);
          if (peek().kind == TokenKind::Word) e->op = toks_[pos_++].text;
          e->args.push_back(expr());
          expectSymbol("}");
          close(*e);
          return e;
        }
        fail("expected an expression");
      case TokenKind::Word: {
        if (isWord("NULL")) {
          auto e = node(SqlExpr::Kind::Literal, b);
          e->value = Variant::null();
          ++pos_;
          close(*e);
          return e;
        }
        if (isWord("CASE")) return caseExpr();
        if (isWord("EXISTS") && isSymbol("(", 1)) {
          pos_ += 2;
          auto e = node(SqlExpr::Kind::Exists, b);
          e->subquery = statement(true);
          expectSymbol(")");
          close(*e);
          return e;
        }
        // In "INTERVAL '1' DAY" the string is the literal's value, and a following non-reserved
        // unit word is skipped.
        if (isWord("INTERVAL") && peek(1).kind == TokenKind::String) {
          auto e = node(SqlExpr::Kind::Literal, b);
          e->value = Variant(peek(1).text);
          pos_ += 2;
          if (peek().kind == TokenKind::Word && !isReserved(peek().text)) ++pos_;
          close(*e);
          return e;
        }
        // A reserved word may start an expression only as a function call, so "LEFT(name, 3)" is
        // read as a call while a bare LEFT fails.
        if (isReserved(t.text) && !isSymbol("(", 1)) fail("expected an expression");
        break;
      }
      case TokenKind::Quoted: break;
      case TokenKind::End: fail("expected an expression");
    }
    // A name: a column, t.*, or a function call.
    std::vector<std::string> parts = qualifiedName();
    // "t.*" becomes a Star whose parts hold the qualifier; a bare "*" was already handled above,
    // with empty parts.
    if ((isSymbol(".") || isSymbol("!")) && isSymbol("*", 1)) {
      pos_ += 2;
      auto e = node(SqlExpr::Kind::Star, b);
      e->parts = std::move(parts);
      close(*e);
      return e;
    }
    if (isSymbol("(")) {
      ++pos_;
      auto e = node(SqlExpr::Kind::Function, b);
      // Only the last part names the function, so "dbo.fn(x)" gets the op "fn".
      e->op = parts.back();
      if (acceptSymbol("*")) {
        e->star = true;
      } else if (!isSymbol(")")) {
        if (acceptWord("DISTINCT")) e->distinctArg = true;
        else acceptWord("ALL");
        do {
          e->args.push_back(expr());
          // CAST(x AS type), EXTRACT(y FROM x), CONVERT(x USING cs), TRIM(BOTH x FROM y)
          if (acceptWord("AS") || acceptWord("FROM") || acceptWord("USING")) {
            if (isSymbol(")")) fail("expected an expression");
            e->args.push_back(expr());
          }
        } while (acceptSymbol(","));
        // An ORDER BY inside the call's parentheses, as in STRING_AGG, is read and dropped.
        if (acceptWord("ORDER")) {
          expectWord("BY");
          do {
            expr();
            acceptWord("ASC") || acceptWord("DESC");
          } while (acceptSymbol(","));
        }
      }
      expectSymbol(")");
      if (acceptWord("OVER")) {
        // A window function: the window clause is skipped.
        expectSymbol("(");
        // The window clause is skipped by counting parentheses until the one opened after OVER
        // closes; op then becomes, for example, "ROW_NUMBER OVER".
        int level = 1;
        while (!atEnd() && level > 0) {
          if (isSymbol("(")) ++level;
          if (isSymbol(")")) --level;
          ++pos_;
        }
        if (level) fail("expected ')'");
        e->op += " OVER";
      }
      close(*e);
      return e;
    }
    auto e = node(SqlExpr::Kind::Column, b);
    e->parts = std::move(parts);
    close(*e);
    return e;
  }

  // Args are laid out as an optional operand, then WHEN/THEN pairs, then an optional ELSE, and the
  // two flags tell which are there. "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives [x, 1, 'a', 'b']
  // with both flags set.
  std::unique_ptr<SqlExpr> caseExpr() {
    size_t b = peek().begin;
    ++pos_;
    auto e = node(SqlExpr::Kind::Case, b);
    if (!isWord("WHEN")) {
      e->hasOperand = true;
      e->args.push_back(expr());
    }
    if (!isWord("WHEN")) fail("expected WHEN");
    while (acceptWord("WHEN")) {
      e->args.push_back(expr());
      expectWord("THEN");
      e->args.push_back(expr());
    }
    if (acceptWord("ELSE")) {
      e->hasElse = true;
      e->args.push_back(expr());
    }
    expectWord("END");
    close(*e);
    return e;
  }

  std::string_view sql_;
  DBMSKind dialect_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// Raises SqlSyntaxError for both lexing and parsing failures; the result holds the whole text, the
// SELECTs and the set operators between them.
std::shared_ptr<SqlStatement> parseSqlSelect(std::string_view sql, DBMSKind dialect) {
  Parser p(sql, dialect);
  return p.statement(false);
}

// A case-insensitive match against a fixed list, so "count" and "Sum" are both true; any name not
// on the list, including an empty one, gives false.
bool isAggregateFunction(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "COUNT", "SUM", "AVG", "MIN", "MAX", "FIRST", "LAST", "STDEV", "STDEVP", "VAR", "VARP", "STDDEV",
      "VARIANCE", "GROUP_CONCAT", "STRING_AGG", "LISTAGG", "ARRAY_AGG", "BOOL_AND", "BOOL_OR", "EVERY",
      "COUNT_BIG", "STDDEV_POP", "STDDEV_SAMP", "VAR_POP", "VAR_SAMP", "BIT_AND", "BIT_OR", "BIT_XOR"};
  for (auto n : kNames)
    if (text::iequals(n, name)) return true;
  return false;
}

}  // namespace vareru::data
