/*
 * Turns script text into a Unit by recursive descent: Parser pulls tokens from a Lexer one at a
 * time, with at most one token read ahead, and builds Expr and Stmt nodes in the arena owned by
 * the Unit it fills. run walks the module; procedures, classes, globals and constants go into the
 * Unit's lists as they are parsed, while executable module code becomes the top block. Expressions
 * use precedence climbing, and runs of operators of one level are flattened into Chain nodes
 * through a shared stack. Depth is counted through Nest and enterLevel, and syntax errors are
 * thrown as CompileError with a line and column, abandoning the partly built Unit.
 */
#include "vbscript/lang/parser.h"

#include <algorithm>
#include <optional>

#include "core/variant_convert.h"
#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/lexer.h"
#include "vbscript/lang/stack_guard.h"

namespace vareru::vbs {

namespace {

// Deeper nesting than this (parentheses, arguments, blocks, operators applied to operators) is
// refused as "Nesting too deep". Real pages stay far below; a run of operators of one
// precedence ("a" & "b" & ...) is one level however long it is. Threads with little stack
// stop earlier, at the stack reserve.
constexpr int kMaxNesting = 4000;

// Binding strength of binary operators, weakest first.
int precedence(const Token& t, Op& op) {
  // Returns 0 for a token that is no binary operator, which ends parseBinaryRest's loop; `op` is
  // written only when the result is nonzero.
  switch (t.type) {
    // Comparisons and Is share level 7, so a = b < c is one chain taken left to right: (a = b) <
    // c.
    case Tok::Eq: op = Op::Eq; return 7;
    case Tok::Ne: op = Op::Ne; return 7;
    case Tok::Lt: op = Op::Lt; return 7;
    case Tok::Le: op = Op::Le; return 7;
    case Tok::Gt: op = Op::Gt; return 7;
    case Tok::Ge: op = Op::Ge; return 7;
    case Tok::Amp: op = Op::Concat; return 8;
    case Tok::Plus: op = Op::Add; return 9;
    case Tok::Minus: op = Op::Sub; return 9;
    case Tok::Backslash: op = Op::IntDiv; return 11;
    case Tok::Star: op = Op::Mul; return 12;
    case Tok::Slash: op = Op::Div; return 12;
    // Caret chains like the other levels, left to right: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, that is 64.
    case Tok::Caret: op = Op::Pow; return 14;
    case Tok::Keyword:
      switch (t.kw) {
        case Kw::Imp: op = Op::Imp; return 1;
        case Kw::Eqv: op = Op::Eqv; return 2;
        case Kw::Xor: op = Op::Xor; return 3;
        case Kw::Or: op = Op::Or; return 4;
        case Kw::And: op = Op::And; return 5;
        case Kw::Is: op = Op::Is; return 7;
        case Kw::Mod: op = Op::Mod; return 10;
        default: return 0;
      }
    default: return 0;
  }
}
// Not sits between And (5) and the comparisons (7): its operand takes in comparisons and
// everything tighter but stops at And, so Not a = b And c is (Not (a = b)) And c.
constexpr int kNotPrecedence = 6;

// What the statement being parsed lies inside: proc is null in module code, and cls is set in a
// class body and in that class's procedures.
struct Context {
  Procedure* proc = nullptr;
  ClassDecl* cls = nullptr;
  // Counts of enclosing Do and For loops within the current procedure, checked by Exit Do and Exit
  // For.
  int doDepth = 0;
  int forDepth = 0;
};

// Holds the state of one parse: the current token tok_, at most one token read ahead, the Unit
// being filled and the counters that bound nesting. run moves the Unit out, so each Parser is run
// once, as parse does.
class Parser {
 public:
  // arena_ can bind to unit_->arena because unit_ is declared, and so initialised, before arena_.
  // The first advance makes tok_ the first token before run looks at it.
  Parser(std::string_view src, std::string_view name)
      : lex_(src), unit_(std::make_unique<Unit>()), arena_(unit_->arena), stackLimit_(stackLimitOfThread()) {
    unit_->source = std::make_shared<SourceText>(src, name);
    advance();
  }

  std::unique_ptr<Unit> run() {
    Context ctx;
    std::vector<Stmt*> top;
    bool first = true;
    for (;;) {
      skipSeparators();
      if (tok_.type == Tok::End) break;
      // Option Explicit is accepted only as the first item; after any other item it fails with
      // MustBeFirstStatement, and Option without Explicit fails with ExpectedIdentifier.
      if (isKw(Kw::Option)) {
        if (!first) fail(cerr::MustBeFirstStatement);
        advance();
        if (!isKw(Kw::Explicit)) fail(cerr::ExpectedIdentifier);
        advance();
        unit_->optionExplicit = true;
      } else if (!parseModuleItem(ctx, top)) {
        if (Stmt* s = parseStatement(ctx)) top.push_back(s);
      }
      first = false;
      // Every top-level item, a whole procedure or class included, must be followed by a newline,
      // a colon or end of input.
      endOfStatement();
    }
    unit_->top = block(top);
    return std::move(unit_);
  }

 private:
  // ---- tokens

  void advance() {
    // A token read by lookAhead is consumed before the lexer is asked again, which keeps the
    // tokens in order.
    if (ahead_) {
      tok_ = std::move(*ahead_);
      ahead_.reset();
    } else {
      tok_ = lex_.next();
    }
  }
  // The token after the current one, read without moving on.
  const Token& lookAhead() {
    if (!ahead_) ahead_ = lex_.next();
    return *ahead_;
  }
  // "Property Get|Let|Set" opens a declaration; "property" alone is an ordinary name.
  bool atPropertyDeclaration() {
    if (!isKw(Kw::Property)) return false;
    const Token& n = lookAhead();
    // Get, Let and Set may arrive as Ident tokens carrying a keyword, so both token types are
    // checked.
    return (n.type == Tok::Keyword || n.type == Tok::Ident) && (n.kw == Kw::Get || n.kw == Kw::Let || n.kw == Kw::Set);
  }
  // An Ident token can carry a kw, so contextual words match here just as reserved keywords do.
  bool isKw(Kw k) const { return (tok_.type == Tok::Keyword || tok_.type == Tok::Ident) && tok_.kw == k; }
  bool accept(Kw k) {
    if (!isKw(k)) return false;
    advance();
    return true;
  }
  bool accept(Tok t) {
    if (tok_.type != t) return false;
    advance();
    return true;
  }
  void expect(Kw k, int32_t err) {
    if (!accept(k)) fail(err);
  }
  void expect(Tok t, int32_t err) {
    if (!accept(t)) fail(err);
  }
  [[noreturn]] void fail(int32_t number) const { throw CompileError(number, tok_.line, tok_.column); }
  // Used when the error belongs at a position saved earlier, such as the start of an expression
  // already parsed; the source maps the offset back to a line and column.
  [[noreturn]] void failAt(int32_t number, SourcePos pos) const {
    SourceText::Place p = unit_->source->place(pos);
    throw CompileError(number, p.line, p.column);
  }
  // Nodes store this offset of the current token; failAt turns it back into a line and column.
  SourcePos here() const { return static_cast<SourcePos>(tok_.offset); }

  bool atStatementEnd() const {
    // Else counts as an end so that a statement inside a single-line If stops before its Else
    // branch.
    return tok_.type == Tok::Newline || tok_.type == Tok::Colon || tok_.type == Tok::End ||
           (tok_.type == Tok::Keyword && tok_.kw == Kw::Else);
  }
  void skipSeparators() {
    while (tok_.type == Tok::Newline || tok_.type == Tok::Colon) advance();
  }
  void endOfStatement() {
    // Only checks; the separator itself is left for skipSeparators in the caller's loop.
    if (tok_.type == Tok::Newline || tok_.type == Tok::Colon || tok_.type == Tok::End) return;
    fail(cerr::ExpectedEndOfStatement);
  }

  const std::string* identifier() {
    // Names are interned in the Unit, so equal names share one string pointer; a Keyword token is
    // refused here.
    if (tok_.type != Tok::Ident) fail(cerr::ExpectedIdentifier);
    const std::string* n = unit_->intern(tok_.text);
    advance();
    return n;
  }
  // After '.' any word is a member name, keywords included.
  const std::string* memberName() {
    // fail never returns, so no return is needed after the branch.
    if (tok_.type == Tok::Ident || tok_.type == Tok::Keyword) {
      const std::string* n = unit_->intern(tok_.text);
      advance();
      return n;
    }
    fail(cerr::ExpectedIdentifier);
  }

  // One level of nesting: refused past the limit or when the thread's stack runs low.
  struct Nest {
    Parser& p;
    // The constructor adds the level through enterLevel, which throws past the limit; the
    // destructor gives the level back when the scope ends.
    explicit Nest(Parser& pp) : p(pp) { p.enterLevel(1); }
    ~Nest() { --p.nesting_; }
  };
  void enterLevel(int n) {
    // The counter is raised before the check, and the thread's stack is checked as well, so deep
    // input stops as a CompileError before the stack runs out.
    nesting_ += n;
    if (nesting_ > kMaxNesting || stackExhausted(stackLimit_))
      throw CompileError(cerr::OutOfMemory, "Nesting too deep", tok_.line, tok_.column);
  }

  // ---- nodes

  Expr* make(ExprKind k, SourcePos pos) { return arena_.make<Expr>(k, pos); }
  Expr* make(ExprKind k) { return make(k, here()); }
  Stmt* stmt(StmtKind k, SourcePos pos) { return arena_.make<Stmt>(k, pos); }
  // Copies the vector's pointers into the arena, so the node keeps them after the vector is gone.
  ExprList list(const std::vector<Expr*>& v) { return ExprList{arena_.copy(v), static_cast<uint32_t>(v.size())}; }
  Block block(const std::vector<Stmt*>& v) { return Block{arena_.copy(v), static_cast<uint32_t>(v.size())}; }

  Expr* literal(Variant v, SourcePos pos) {
    // Text constants go to the Unit's text table as Text nodes; other values go to its value pool
    // as Literal nodes.
    if (v.isString()) {
      Expr* e = make(ExprKind::Text, pos);
      e->text = textIndex(v.stringValue());
      return e;
    }
    Expr* e = make(ExprKind::Literal, pos);
    e->literal = unit_->value(std::move(v));
    return e;
  }
  // Equal text literals share one entry, so a page repeating a piece of markup keeps it once.
  uint32_t textIndex(const std::string& t) {
    // The map lives for this parse and maps text to its index in the Unit's table; a miss adds the
    // text and remembers the index.
    auto it = textIndex_.find(t);
    if (it != textIndex_.end()) return it->second;
    uint32_t i = unit_->addText(t);
    textIndex_.emplace(t, i);
    return i;
  }

  Expr* binary(Op op, Expr* l, Expr* r, SourcePos pos) {
    Expr* e = make(ExprKind::Binary, pos);
    e->op = op;
    e->binary.left = l;
    e->binary.right = r;
    return e;
  }
  Expr* unary(Op op, Expr* x, SourcePos pos) {
    Expr* e = make(ExprKind::Unary, pos);
    e->op = op;
    e->binary.left = x;
    return e;
  }
  Expr* paren(Expr* x) {
    // A Missing argument is returned as it is rather than wrapped in a Paren node.
    if (x->kind == ExprKind::Missing) return x;
    Expr* p = make(ExprKind::Paren, x->pos);
    p->binary.left = x;
    return p;
  }

  // ---- expressions

  Expr* parseExpr(int minPrec = 1) {
    // Each call counts one level, so parentheses, argument lists and nested operands add depth,
    // while binary operators add none by themselves.
    Nest n(*this);
    Expr* left = parsePrefix();
    return parseBinaryRest(left, minPrec);
  }

  // Operators of one precedence in a row become one chain node, evaluated left to right
  // without recursion: a long "a" & "b" & ... costs no depth.
  Expr* parseBinaryRest(Expr* left, int minPrec) {
    // Precedence climbing, one operator level per pass. For a - b + c both operators have level 9,
    // so the inner loop pushes (Sub, b) and (Add, c) and the pass yields one Chain whose first is
    // a.
    for (;;) {
      Op op;
      int p = precedence(tok_, op);
      // A weaker operator is left to the caller that asked for it: in a + b * c - d the call for
      // b, with minPrec 10, takes * c and stops at '-', which the outer pass then chains.
      if (p == 0 || p < minPrec) return left;
      SourcePos pos = here();
      // chainStack_ is shared by all nested calls; each call pushes above its own mark and cuts
      // back to it, so only this pass's links lie above mark when it builds its node.
      size_t mark = chainStack_.size();
      for (;;) {
        advance();
        Expr* right = parsePrefix();
        // The right operand takes in only strictly tighter operators, which keeps operators of
        // level p in this pass and makes them left-associative.
        right = parseBinaryRest(right, p + 1);
        chainStack_.push_back({op, right});
        Op next;
        // Any operator of the same level continues the chain even when it differs, as with * and /
        // or = and Is.
        if (precedence(tok_, next) != p) break;
        op = next;
      }
      size_t n = chainStack_.size() - mark;
      // A single operator becomes an ordinary Binary node; two or more become one Chain with their
      // links copied to the arena.
      if (n == 1) {
        left = binary(chainStack_.back().op, left, chainStack_.back().operand, pos);
      } else {
        Expr* c = make(ExprKind::Chain, pos);
        c->chain.first = left;
        c->chain.links = arena_.copy(std::span<const ChainLink>(chainStack_.data() + mark, n));
        c->chain.count = static_cast<uint32_t>(n);
        left = c;
      }
      chainStack_.resize(mark);
    }
  }

  Expr* parsePrefix() {
    if (isKw(Kw::Not)) {
      Nest n(*this);
      SourcePos pos = here();
      advance();
      Expr* x = parsePrefix();
      // With minPrec kNotPrecedence + 1 the operand of Not takes only comparisons and tighter
      // operators; And, Or and the weaker ones are then applied to the Not node by the caller.
      x = parseBinaryRest(x, kNotPrecedence + 1);
      return unary(Op::Not, x, pos);
    }
    return parseSignedOperand();
  }
  // A sign binds tighter than '^': -2 ^ 2 is 4.
  Expr* parseSignedOperand() {
    SourcePos pos = here();
    // Signs recurse directly, so - - x nests two Neg nodes, each a level, while '+' makes no node
    // and returns its operand.
    if (tok_.type == Tok::Minus || tok_.type == Tok::Plus) {
      Nest n(*this);
      bool minus = tok_.type == Tok::Minus;
      advance();
      Expr* x = parseSignedOperand();
      return minus ? unary(Op::Neg, x, pos) : x;
    }
    // A Not after a sign goes through parsePrefix, so -Not a = b negates the whole Not (a = b).
    if (isKw(Kw::Not)) return parsePrefix();
    return parsePostfix();
  }

  Expr* parsePrimary() {
    SourcePos pos = here();
    switch (tok_.type) {
      case Tok::Number: case Tok::Date: {
        // The lexer's value is copied before advance replaces tok_.
        Variant v = tok_.value;
        advance();
        return literal(std::move(v), pos);
      }
      case Tok::String: {
        Expr* e = make(ExprKind::Text, pos);
        e->text = textIndex(tok_.text);
        advance();
        return e;
      }
      case Tok::LParen: {
        // Inside parentheses precedence starts again at the weakest level; the Paren node stays in
        // the tree, and parsePostfix may look through it to find a callee.
        Expr* e = make(ExprKind::Paren, pos);
        advance();
        e->binary.left = parseExpr();
        expect(Tok::RParen, cerr::ExpectedRParen);
        return e;
      }
      case Tok::Dot: {
        // A member of the object of the enclosing With.
        Expr* e = make(ExprKind::Member, pos);
        advance();
        e->member.id = memberName();
        e->member.object = nullptr;
        return e;
      }
      case Tok::Ident: {
        Expr* e = make(ExprKind::Name, pos);
        e->name.id = identifier();
        return e;
      }
      case Tok::Keyword:
        switch (tok_.kw) {
          case Kw::True: advance(); return literal(Variant(true), pos);
          case Kw::False: advance(); return literal(Variant(false), pos);
          case Kw::Empty: advance(); return literal(Variant(), pos);
          case Kw::Null: advance(); return literal(Variant::null(), pos);
          case Kw::Nothing: advance(); return literal(Variant::nothing(), pos);
          case Kw::Me: advance(); return make(ExprKind::Me, pos);
          case Kw::Randomize: {
            // Randomize is a statement with no value; as a value it compiles and raises
            // "Type mismatch" when it runs (a builtin of that name that always fails).
            Expr* e = make(ExprKind::Name, pos);
            e->name.id = unit_->intern(tok_.text);
            advance();
            return e;
          }
          case Kw::New: {
            // New takes a plain identifier; parsePostfix accepts neither a member nor arguments
            // after a New node.
            advance();
            Expr* e = make(ExprKind::New, pos);
            e->newObject.id = identifier();
            return e;
          }
          default: break;
        }
        [[fallthrough]];
      default: fail(cerr::ExpectedExpression);
    }
  }

  // Arguments inside parentheses; an empty place is an omitted argument.
  ExprList parseParenArgs() {
    // Called with '(' current. For f(,1) the leading comma gives Missing and then 1; for f(1,) the
    // ')' after the comma gives 1 and then Missing; f() gives a list with no items.
    advance();  // '('
    std::vector<Expr*> args;
    if (accept(Tok::RParen)) return ExprList{nullptr, 0};
    for (;;) {
      if (tok_.type == Tok::Comma || tok_.type == Tok::RParen) args.push_back(make(ExprKind::Missing));
      else args.push_back(parseExpr());
      if (accept(Tok::Comma)) continue;
      expect(Tok::RParen, cerr::ExpectedRParen);
      return list(args);
    }
  }

  // A primary with its members and argument lists: a.b(1).c. Each link is a level of nesting
  // (running it recurses through the links).
  Expr* parsePostfix() {
    Expr* e = parsePrimary();
    int links = 0;
    // Gives back every level this loop added, on return and on a throw alike.
    struct Restore {
      Parser& p;
      int& links;
      ~Restore() { p.nesting_ -= links; }
    } restore{*this, links};
    for (;;) {
      // A dot with space before it is not a member access: in f .x the dot starts a With member
      // that is parsed as an argument of f.
      if (tok_.type == Tok::Dot && !tok_.spaceBefore) {
        // Only names, members, calls, Me and parenthesised expressions can have members; after a
        // literal or New the postfix ends.
        if (e->kind != ExprKind::Name && e->kind != ExprKind::Member && e->kind != ExprKind::Call &&
            e->kind != ExprKind::Me && e->kind != ExprKind::Paren)
          return e;
        // links is counted before enterLevel so that Restore also gives back the level when
        // enterLevel throws.
        ++links;
        enterLevel(1);
        Expr* m = make(ExprKind::Member);
        advance();
        m->member.id = memberName();
        m->member.object = e;
        e = m;
      } else if (tok_.type == Tok::LParen) {
        // "(F)(x)" and "((a))(0)": parentheses around the callee leave it the callee.
        Expr* callee = e;
        while (callee->kind == ExprKind::Paren) callee = callee->binary.left;
        // Only a name, member or call can be called; after Me or a literal the postfix ends with
        // the '(' left unread.
        if (callee->kind != ExprKind::Name && callee->kind != ExprKind::Member && callee->kind != ExprKind::Call)
          return e;
        // The Paren nodes around the callee are dropped: (F)(x) becomes a call of F.
        e = callee;
        ++links;
        enterLevel(1);
        Expr* c = make(ExprKind::Call, e->pos);
        ExprList args = parseParenArgs();
        c->call.callee = e;
        c->call.args = args.items;
        c->call.count = args.count;
        e = c;
      } else {
        return e;
      }
    }
  }

  // ---- declarations

  // Declarations that only appear at module level (procedures, classes, Public/Private).
  bool parseModuleItem(Context& ctx, std::vector<Stmt*>& out) {
    // At module level a Sub or Function written without Public or Private is public.
    if (isKw(Kw::Sub) || isKw(Kw::Function)) {
      parseProcedure(ctx, true, false);
      return true;
    }
    if (isKw(Kw::Class)) {
      parseClass();
      return true;
    }
    if (atPropertyDeclaration()) fail(cerr::MustBeInsideClass);
    // Public and Private at module level cover procedures, Const and variables; Default and
    // Property belong only in classes.
    if (isKw(Kw::Public) || isKw(Kw::Private)) {
      bool isPublic = isKw(Kw::Public);
      advance();
      if (isKw(Kw::Default)) fail(cerr::MustBeInsideClass);
      if (isKw(Kw::Sub) || isKw(Kw::Function)) {
        parseProcedure(ctx, isPublic, false);
      } else if (isKw(Kw::Property)) {
        fail(cerr::MustBeInsideClass);
      } else if (accept(Kw::Const)) {
        parseConstList(nullptr);
      } else if (Stmt* s = parseGlobalDims()) {
        out.push_back(s);
      }
      // Returns true even when nothing goes into out, so run does not parse the words again as a
      // statement.
      return true;
    }
    return false;
  }

  // Module-level Dim: declares the names; arrays get a statement that makes them when it runs.
  Stmt* parseGlobalDims() {
    // Every name becomes a global; only arrays need a statement, run where the Dim stands. Dim a,
    // b(3) declares a and b and returns a Dim holding b alone; Dim a returns null.
    SourcePos pos = here();
    std::vector<DimItem> arrays;
    for (;;) {
      DimItem item = parseDimItem(true);
      GlobalDecl g;
      g.name = *item.id;
      g.pos = item.pos;
      unit_->globals.push_back(std::move(g));
      if (item.isArray) arrays.push_back(item);
      if (!accept(Tok::Comma)) break;
    }
    if (arrays.empty()) return nullptr;
    Stmt* s = stmt(StmtKind::Dim, pos);
    s->dims.items = arena_.copy(arrays);
    s->dims.count = static_cast<uint32_t>(arrays.size());
    return s;
  }

  // name or name(bounds); with `constant`, the bounds must be integer constants (Dim).
  DimItem parseDimItem(bool constant) {
    // All callers shown pass true (module Dim, local Dim, class fields); ReDim reads its own
    // expression bounds.
    DimItem item{};
    item.pos = here();
    item.id = identifier();
    if (tok_.type == Tok::LParen) {
      item.isArray = true;
      advance();
      std::vector<Expr*> bounds;
      // Empty parentheses, as in Dim a(), make an array item with no bounds.
      if (!accept(Tok::RParen)) {
        for (;;) {
          bounds.push_back(constant ? constantBound() : parseExpr());
          if (accept(Tok::Comma)) continue;
          expect(Tok::RParen, cerr::ExpectedRParen);
          break;
        }
      }
      item.bounds = list(bounds);
    }
    return item;
  }

  // A Dim size: an integer constant, kept as a Long literal.
  Expr* constantBound() {
    SourcePos pos = here();
    // A full expression is parsed and then checked, so the error for a bound such as n or 2 + 1
    // points at the bound's start through failAt.
    Expr* b = parseExpr();
    const Expr* e = b;
    bool neg = false;
    // One leading minus is allowed: Dim a(-1) gives the Long -1, while - -1 nests two Neg nodes
    // and is refused.
    if (e->kind == ExprKind::Unary && e->op == Op::Neg) {
      neg = true;
      e = e->binary.left;
    }
    if (e->kind != ExprKind::Literal || !e->literal->isNumeric()) failAt(cerr::ExpectedInteger, pos);
    int32_t v;
    try {
      // A conversion failure in toLong is reported as ExpectedInteger at the bound.
      v = toLong(*e->literal);
    } catch (const AutoError&) {
      failAt(cerr::ExpectedInteger, pos);
    }
    // The result is always a Long literal, which parseClass relies on when it reads each field
    // bound with longValue.
    return literal(Variant(neg ? -v : v), pos);
  }

  // Const a = literal [, b = literal]; at module level (proc null) they become globals.
  void parseConstList(Procedure* proc) {
    // Values come from constantValue, so only literals, optionally signed or parenthesised, are
    // allowed, never expressions.
    for (;;) {
      SourcePos pos = here();
      const std::string* name = identifier();
      expect(Tok::Eq, cerr::ExpectedEquals);
      Variant v = constantValue();
      // Inside a procedure the constant belongs to it; in module code, including code inside an If
      // or loop there, it becomes a global marked const.
      if (proc) {
        proc->constants.push_back({*name, std::move(v)});
      } else {
        GlobalDecl g;
        g.name = *name;
        g.pos = pos;
        g.isConst = true;
        g.constValue = std::move(v);
        unit_->globals.push_back(std::move(g));
      }
      if (!accept(Tok::Comma)) break;
    }
  }

  Variant constantValue() {
    bool neg = false;
    // Any number of signs is taken, each minus flipping the sign: - -5 is 5 and +-5 is -5. Signs
    // come before the one optional pair of parentheses, so -(5) reads as -5.
    while (tok_.type == Tok::Minus || tok_.type == Tok::Plus) {
      if (tok_.type == Tok::Minus) neg = !neg;
      advance();
    }
    bool paren = accept(Tok::LParen);
    Variant v;
    switch (tok_.type) {
      // Numbers and dates use the lexer's value; text is copied into a string Variant rather than
      // the text table.
      case Tok::Number: case Tok::Date: v = tok_.value; break;
      case Tok::String: v = Variant(std::string(tok_.text)); break;
      case Tok::Keyword:
        if (tok_.kw == Kw::True) v = Variant(true);
        else if (tok_.kw == Kw::False) v = Variant(false);
        else if (tok_.kw == Kw::Empty) v = Variant();
        else if (tok_.kw == Kw::Null) v = Variant::null();
        else if (tok_.kw == Kw::Nothing) v = Variant::nothing();
        else fail(cerr::ExpectedLiteral);
        break;
      default: fail(cerr::ExpectedLiteral);
    }
    advance();
    if (paren) expect(Tok::RParen, cerr::ExpectedRParen);
    // Negation keeps the value's type where it fits: Integer 5 becomes Integer -5, and Long and
    // Double values are negated in their own type.
    if (neg) {
      if (v.type() == VT::Integer && v.intValue() == -32768) v = Variant(int32_t{32768});
      if (v.type() == VT::Integer) v = Variant(static_cast<int16_t>(-v.intValue()));
      else if (v.type() == VT::Long && v.longValue() == 32768) v = Variant(int16_t{-32768});
      else if (v.type() == VT::Long) v = Variant(-v.longValue());
      else if (v.type() == VT::Double) v = Variant(-v.doubleValue());
      else fail(cerr::ExpectedLiteral);
    }
    return v;
  }

  void parseParams(Procedure& p) {
    // No parentheses, or empty ones, give a procedure with no parameters.
    if (!accept(Tok::LParen)) return;
    if (accept(Tok::RParen)) return;
    for (;;) {
      Param prm;
      // ByVal marks the parameter; ByRef or no keyword leaves byVal at Param's default.
      if (accept(Kw::ByVal)) prm.byVal = true;
      else accept(Kw::ByRef);
      prm.name = *identifier();
      // Empty parentheses after a parameter name are accepted and nothing about them is recorded.
      if (accept(Tok::LParen)) expect(Tok::RParen, cerr::ExpectedRParen);
      p.params.push_back(std::move(prm));
      if (accept(Tok::Comma)) continue;
      expect(Tok::RParen, cerr::ExpectedRParen);
      return;
    }
  }

  // Parses from the Sub, Function or Property keyword through its matching End, after the caller
  // has taken any Public, Private or Default.
  Procedure* parseProcedure(Context& outer, bool isPublic, bool isDefault) {
    // The procedure is held here until its End is read; if an error is thrown first, it is freed
    // and never reaches the Unit or class.
    auto owned = std::make_unique<Procedure>();
    Procedure* p = owned.get();
    p->pos = here();
    p->isPublic = isPublic;
    p->isDefault = isDefault;
    p->unit = unit_.get();
    p->owner = outer.cls;
    Kw endKw;
    if (accept(Kw::Sub)) {
      p->kind = ProcKind::Sub;
      endKw = Kw::Sub;
    } else if (accept(Kw::Function)) {
      p->kind = ProcKind::Function;
      endKw = Kw::Function;
    } else {
      expect(Kw::Property, cerr::ExpectedProperty);
      if (!outer.cls) fail(cerr::MustBeInsideClass);
      if (accept(Kw::Get)) p->kind = ProcKind::PropertyGet;
      else if (accept(Kw::Let)) p->kind = ProcKind::PropertyLet;
      else if (accept(Kw::Set)) p->kind = ProcKind::PropertySet;
      else fail(cerr::ExpectedLetSetGet);
      endKw = Kw::Property;
    }
    p->name = *identifier();
    parseParams(*p);
    // Property Let and Set receive the assigned value as a parameter, so they need at least one.
    if ((p->kind == ProcKind::PropertyLet || p->kind == ProcKind::PropertySet) && p->params.empty())
      fail(cerr::PropertyNeedsArgument);
    // Default is allowed on Property Get, Function and Sub; on Property Let or Set it fails with
    // DefaultOnlyOnGet.
    if (isDefault && p->kind != ProcKind::PropertyGet && p->kind != ProcKind::Function && p->kind != ProcKind::Sub)
      fail(cerr::DefaultOnlyOnGet);
    // The body may start on the declaration's line: "Sub S() x = 1 End Sub".

    Context ctx;
    // A fresh Context with loop counts at zero, so Exit Do or Exit For never targets a loop
    // outside the procedure.
    ctx.proc = p;
    ctx.cls = outer.cls;
    p->body = parseBlock(ctx);
    // parseBlock stopped at some closer; any closer other than End, such as Loop or Next, is an
    // error here.
    if (!isKw(Kw::End)) fail(cerr::ExpectedEnd);
    advance();
    // The End must name the same kind: a Function closed by End Sub fails with ExpectedFunction.
    if (!accept(endKw)) {
      fail(endKw == Kw::Sub ? cerr::ExpectedSub : endKw == Kw::Function ? cerr::ExpectedFunction : cerr::ExpectedProperty);
    }
    if (outer.cls) outer.cls->procs.push_back(std::move(owned));
    else unit_->procs.push_back(std::move(owned));
    return p;
  }

  void parseClass() {
    // Class members are parsed here directly, not through parseStatement, so a class body holds
    // only procedures and fields.
    advance();  // Class
    auto owned = std::make_unique<ClassDecl>();
    ClassDecl* cls = owned.get();
    // The class position is that of its name, taken after the Class keyword.
    cls->pos = here();
    cls->name = *identifier();
    endOfStatement();
    Context ctx;
    ctx.cls = cls;
    for (;;) {
      skipSeparators();
      if (isKw(Kw::End)) {
        advance();
        expect(Kw::Class, cerr::ExpectedClass);
        break;
      }
      // End of input before End Class fails with ExpectedEnd.
      if (tok_.type == Tok::End) fail(cerr::ExpectedEnd);
      // A member with no Public or Private is public; visibility records whether a word was
      // written, because a bare Private x declares fields without Dim.
      bool isPublic = true, isDefault = false, visibility = false;
      if (isKw(Kw::Public) || isKw(Kw::Private)) {
        isPublic = isKw(Kw::Public);
        visibility = true;
        advance();
      }
      if (isKw(Kw::Default)) {
        // Private Default fails; Default alone keeps the public default and is allowed.
        if (!isPublic) fail(cerr::DefaultNeedsPublic);
        advance();
        isDefault = true;
        if (!isKw(Kw::Sub) && !isKw(Kw::Function) && !isKw(Kw::Property)) fail(cerr::DefaultOnlyOnProcedures);
      }
      if (isKw(Kw::Sub) || isKw(Kw::Function) || isKw(Kw::Property)) {
        parseProcedure(ctx, isPublic, isDefault);
      } else if (isKw(Kw::Dim) || visibility) {
        // Dim is consumed only when no visibility word came first.
        if (!visibility) advance();
        if (isKw(Kw::Const)) fail(cerr::ExpectedStatement);
        for (;;) {
          DimItem item = parseDimItem(true);
          FieldDecl f;
          f.name = *item.id;
          f.isPublic = isPublic;
          f.isArray = item.isArray;
          // Each bound came from constantBound, so it is a Long literal that longValue reads
          // directly: Dim a(3, 4) gives upper 3 and 4.
          for (const Expr* b : item.bounds) f.upper.push_back(b->literal->longValue());
          cls->fields.push_back(std::move(f));
          if (!accept(Tok::Comma)) break;
        }
      } else {
        fail(cerr::ExpectedStatement);
      }
      endOfStatement();
    }
    // The class is registered only after End Class is read.
    unit_->classes.push_back(std::move(owned));
  }

  // ---- statements

  static bool blockEnd(const Token& t) {
    // The words that close any block; parseBlock stops before them and leaves checking for the
    // right closer to its caller.
    if (t.type == Tok::End) return true;
    if (t.type != Tok::Keyword) return false;
    switch (t.kw) {
      case Kw::End: case Kw::Else: case Kw::ElseIf: case Kw::Case: case Kw::Loop: case Kw::Next: case Kw::Wend:
        return true;
      default: return false;
    }
  }

  Block parseBlock(Context& ctx) {
    // Each block is one nesting level, so nested If, For and Do bodies count toward the limit.
    Nest n(*this);
    std::vector<Stmt*> b;
    for (;;) {
      skipSeparators();
      if (blockEnd(tok_)) return block(b);
      if (Stmt* s = parseStatement(ctx)) b.push_back(s);
      // "x = 1 End Sub": an End closes the block without a separator before it.
      if (!isKw(Kw::End)) endOfStatement();
    }
  }

  Stmt* parseStatement(Context& ctx) {
    SourcePos pos = here();
    // Keyword tokens, and Ident tokens carrying a kw, go to the switch below. Ident words carrying
    // Default, Step, Explicit or Error, and Property not followed by Get, Let or Set, are ordinary
    // names, so a statement beginning with one is parsed as an assignment or call.
    if (tok_.type == Tok::Keyword || (tok_.type == Tok::Ident && tok_.kw != Kw::None && tok_.kw != Kw::Default &&
                                      tok_.kw != Kw::Step && tok_.kw != Kw::Explicit && tok_.kw != Kw::Error &&
                                      (tok_.kw != Kw::Property || atPropertyDeclaration()))) {
      switch (tok_.kw) {
        case Kw::Dim: advance(); return parseDim(ctx, pos);
        case Kw::Public: case Kw::Private:
          // Inside a procedure Public or Private is refused at once; otherwise it falls to the
          // check below, which takes only an Ident, Dot or Me token.
          if (ctx.proc) fail(cerr::ExpectedStatement);
          break;
        case Kw::Const:
          advance();
          parseConstList(ctx.proc);
          return nullptr;
        case Kw::ReDim: return parseReDim(pos);
        case Kw::Erase: {
          advance();
          std::vector<DimItem> items;
          for (;;) {
            DimItem item{};
            item.pos = here();
            item.id = identifier();
            items.push_back(item);
            if (!accept(Tok::Comma)) break;
          }
          Stmt* s = stmt(StmtKind::Erase, pos);
          s->dims.items = arena_.copy(items);
          s->dims.count = static_cast<uint32_t>(items.size());
          return s;
        }
        case Kw::Set: {
          advance();
          Stmt* s = stmt(StmtKind::Set, pos);
          // parsePostfix rather than parseExpr, so the '=' that follows is not read as a
          // comparison.
          s->assign.target = parsePostfix();
          checkAssignable(*s->assign.target);
          expect(Tok::Eq, cerr::ExpectedEquals);
          s->assign.value = parseExpr();
          return s;
        }
        case Kw::Call: {
          advance();
          Stmt* s = stmt(StmtKind::Call, pos);
          s->call.target = parsePostfix();
          ExprKind k = s->call.target->kind;
          // Call takes its arguments in parentheses only; anything after the target fails at the
          // caller's endOfStatement.
          if (k != ExprKind::Name && k != ExprKind::Member && k != ExprKind::Call) fail(cerr::ExpectedIdentifier);
          return s;
        }
        case Kw::If: return parseIf(ctx, pos);
        case Kw::Select: return parseSelect(ctx, pos);
        case Kw::For: return parseFor(ctx, pos);
        case Kw::Do: return parseDo(ctx, pos);
        case Kw::While: {
          advance();
          // While adds to neither loop counter, so Exit Do or Exit For inside it needs an
          // enclosing Do or For.
          Stmt* s = stmt(StmtKind::While, pos);
          s->whileLoop.condition = parseExpr();
          endOfStatement();
          s->whileLoop.body = parseBlock(ctx);
          expect(Kw::Wend, cerr::ExpectedWend);
          return s;
        }
        case Kw::Exit: return parseExit(ctx, pos);
        case Kw::With: {
          advance();
          Stmt* s = stmt(StmtKind::With, pos);
          s->with.object = parseExpr();
          endOfStatement();
          s->with.body = parseBlock(ctx);
          expect(Kw::End, cerr::ExpectedEnd);
          expect(Kw::With, cerr::ExpectedWith);
          return s;
        }
        case Kw::On: {
          advance();
          expect(Kw::Error, cerr::Syntax);
          // Only two forms exist: On Error Resume Next and On Error GoTo 0.
          if (accept(Kw::Resume)) {
            expect(Kw::Next, cerr::Syntax);
            return stmt(StmtKind::OnErrorResumeNext, pos);
          }
          expect(Kw::GoTo, cerr::Syntax);
          // The GoTo target must be a number token whose value is the Integer 0; a label or any
          // other number fails with Syntax.
          if (tok_.type != Tok::Number || !tok_.value.sameAs(Variant(int16_t{0}))) fail(cerr::Syntax);
          advance();
          return stmt(StmtKind::OnErrorGoto0, pos);
        }
        case Kw::Stop: advance(); return stmt(StmtKind::Nop, pos);
        case Kw::Randomize: {
          advance();
          Stmt* s = stmt(StmtKind::Randomize, pos);
          // The seed is optional: Randomize alone stores null.
          s->seed = atStatementEnd() ? nullptr : parseExpr();
          return s;
        }
        case Kw::Sub: case Kw::Function: case Kw::Class:
          // A procedure or class written inside a block of module code (an If, a loop) is
          // declared as if at module level; procedures and classes do not nest.
          if (ctx.proc || ctx.cls) fail(cerr::ExpectedStatement);
          if (isKw(Kw::Class)) parseClass();
          else parseProcedure(ctx, true, false);
          return nullptr;
        case Kw::Property:
          // Inside a procedure or class a Property declaration is an ExpectedStatement error; in
          // module code it reports MustBeInsideClass.
          fail(ctx.proc || ctx.cls ? cerr::ExpectedStatement : cerr::MustBeInsideClass);
        case Kw::Me: break;
        case Kw::Option: fail(cerr::MustBeFirstStatement);
        case Kw::Loop: fail(cerr::LoopWithoutDo);
        case Kw::Next: fail(cerr::UnexpectedNext);
        default: fail(cerr::ExpectedStatement);
      }
    }
    // Assignments and calls must start with a name, a With member (.x) or Me.
    if (tok_.type != Tok::Ident && tok_.type != Tok::Dot && !isKw(Kw::Me)) fail(cerr::ExpectedStatement);
    return parseAssignOrCall(pos);
  }

  void checkAssignable(const Expr& e) {
    if (e.kind == ExprKind::Name || e.kind == ExprKind::Member) return;
    // A Call target covers indexing and properties with arguments, as in a(1) = 2; a call on Me is
    // refused, as is Me alone.
    if (e.kind == ExprKind::Call && e.call.callee->kind != ExprKind::Me) return;
    failAt(cerr::ExpectedIdentifier, e.pos);
  }

  Stmt* parseAssignOrCall(SourcePos pos) {
    // parsePostfix stops before '=', so in statement position '=' is always an assignment, never a
    // comparison.
    Expr* lhs = parsePostfix();
    if (tok_.type == Tok::Eq) {
      checkAssignable(*lhs);
      advance();
      Stmt* s = stmt(StmtKind::Assign, pos);
      s->assign.target = lhs;
      s->assign.value = parseExpr();
      return s;
    }
    if (lhs->kind == ExprKind::Me) fail(cerr::InvalidMe);
    Stmt* s = stmt(StmtKind::Call, pos);
    // At the statement's end the target is called as written: f stays a Name and f(x) a Call.
    if (atStatementEnd()) {
      if (lhs->kind == ExprKind::Call) {
        // f(x) as a statement passes x in parentheses, that is by value; f(x, y) is an error.
        if (lhs->call.count > 1) throw CompileError(cerr::CannotUseParens, tok_.line, tok_.column);
        if (lhs->call.count == 1) {
          Expr* only = paren(lhs->call.args[0]);
          // The single argument is swapped for its Paren-wrapped form in a one-element arena
          // array; the count stays 1.
          lhs->call.args = arena_.copy(std::span<Expr* const>(&only, 1));
        }
      }
      s->call.target = lhs;
      return s;
    }
    Expr* call = make(ExprKind::Call, lhs->pos);
    std::vector<Expr*> args;
    // Trace of f (a) + 1, b: parsePostfix gave Call f [a]; first becomes Paren(a), parseBinaryRest
    // adds + 1, the comma leads to b, and the result is Call f [(a) + 1, b].
    if (lhs->kind == ExprKind::Call && lhs->call.count == 1 && lhs->call.args[0]->kind != ExprKind::Missing) {
      // "f (a) + 1, b": the parenthesised part opens the first argument.
      Expr* first = paren(lhs->call.args[0]);
      first = parseBinaryRest(first, 1);
      call->call.callee = lhs->call.callee;
      args.push_back(first);
      if (!atStatementEnd()) {
        expect(Tok::Comma, cerr::ExpectedEndOfStatement);
        parseBareArgs(args);
      }
    } else {
      // Otherwise the whole postfix is the callee: obj.Write x calls obj.Write with x, and for
      // f(1, 2) x the callee is the Call node f(1, 2) itself.
      call->call.callee = lhs;
      parseBareArgs(args);
    }
    ExprList l = list(args);
    call->call.args = l.items;
    call->call.count = l.count;
    s->call.target = call;
    return s;
  }

  // Arguments of a call statement written without parentheses: "f a, , b".
  void parseBareArgs(std::vector<Expr*>& args) {
    // f a, , b gives a, Missing, b; a trailing comma, as in f a, adds a final Missing.
    for (;;) {
      if (tok_.type == Tok::Comma) {
        args.push_back(make(ExprKind::Missing));
      } else if (atStatementEnd()) {
        args.push_back(make(ExprKind::Missing));
        return;
      } else {
        args.push_back(parseExpr());
      }
      if (!accept(Tok::Comma)) {
        if (!atStatementEnd()) fail(cerr::ExpectedEndOfStatement);
        return;
      }
    }
  }

  Stmt* parseDim(Context& ctx, SourcePos pos) {
    // In module code a Dim declares globals and may return null; inside a procedure every item,
    // scalar or array, goes into one Dim statement.
    if (!ctx.proc && !ctx.cls) return parseGlobalDims();
    std::vector<DimItem> items;
    for (;;) {
      items.push_back(parseDimItem(true));
      if (!accept(Tok::Comma)) break;
    }
    Stmt* s = stmt(StmtKind::Dim, pos);
    s->dims.items = arena_.copy(items);
    s->dims.count = static_cast<uint32_t>(items.size());
    return s;
  }

  Stmt* parseReDim(SourcePos pos) {
    advance();
    Stmt* s = stmt(StmtKind::ReDim, pos);
    s->dims.preserve = accept(Kw::Preserve);
    std::vector<DimItem> items;
    for (;;) {
      SourcePos at = here();
      const std::string* id = identifier();
      // Each ReDim item needs parentheses; its bounds, unlike Dim's, may be any expressions, as in
      // ReDim a(n - 1), and Preserve applies to all items.
      if (tok_.type != Tok::LParen) fail(cerr::ExpectedLParen);
      DimItem item{};
      item.pos = at;
      item.id = id;
      item.isArray = true;
      advance();
      std::vector<Expr*> bounds;
      for (;;) {
        bounds.push_back(parseExpr());
        if (accept(Tok::Comma)) continue;
        expect(Tok::RParen, cerr::ExpectedRParen);
        break;
      }
      item.bounds = list(bounds);
      items.push_back(item);
      if (!accept(Tok::Comma)) break;
    }
    s->dims.items = arena_.copy(items);
    s->dims.count = static_cast<uint32_t>(items.size());
    return s;
  }

  // Statements of a single-line If branch: "If c Then a : b Else d".
  Block parseInlineStatements(Context& ctx) {
    Nest n(*this);
    std::vector<Stmt*> b;
    for (;;) {
      // Stops at a newline, end of input, Else or End, leaving that token for parseIf.
      if (tok_.type == Tok::Newline || tok_.type == Tok::End || isKw(Kw::Else) || isKw(Kw::End)) return block(b);
      if (tok_.type == Tok::Colon) {
        advance();
        continue;
      }
      if (Stmt* s = parseStatement(ctx)) b.push_back(s);
      // After each statement only a colon or one of the stopping tokens may follow.
      if (!(tok_.type == Tok::Colon || tok_.type == Tok::Newline || tok_.type == Tok::End || isKw(Kw::Else) ||
            isKw(Kw::End)))
        fail(cerr::ExpectedEndOfStatement);
    }
  }

  Stmt* finishIf(Stmt* s, std::vector<IfArm>& arms) {
    s->ifs.arms = arena_.copy(arms);
    s->ifs.count = static_cast<uint32_t>(arms.size());
    return s;
  }

  Stmt* parseIf(Context& ctx, SourcePos pos) {
    advance();
    Stmt* s = stmt(StmtKind::If, pos);
    std::vector<IfArm> arms;
    IfArm first{};
    first.condition = parseExpr();
    expect(Kw::Then, cerr::ExpectedThen);
    // Anything after Then other than a newline or end of input, a colon included, selects the
    // single-line form.
    if (tok_.type != Tok::Newline && tok_.type != Tok::End) {
      first.body = parseInlineStatements(ctx);
      arms.push_back(first);
      if (accept(Kw::Else)) {
        s->ifs.hasElse = true;
        s->ifs.elseBody = parseInlineStatements(ctx);
      }
      // "End If" may close a single-line If on the same line.
      if (isKw(Kw::End)) {
        advance();
        expect(Kw::If, cerr::ExpectedIf);
      }
      return finishIf(s, arms);
    }
    first.body = parseBlock(ctx);
    arms.push_back(first);
    for (;;) {
      // ElseIf arms are read in order; each parseBlock stops at the next ElseIf, Else or End.
      if (accept(Kw::ElseIf)) {
        IfArm arm{};
        arm.condition = parseExpr();
        expect(Kw::Then, cerr::ExpectedThen);
        // Here a colon after Then selects the block form.
        if (tok_.type != Tok::Newline && tok_.type != Tok::Colon && tok_.type != Tok::End) {
          // "ElseIf c Then stmt" on one line, the block going on below.
          std::vector<Stmt*> b;
          if (Stmt* st = parseStatement(ctx)) b.push_back(st);
          Block rest = parseBlock(ctx);
          for (Stmt* r : rest) b.push_back(r);
          arm.body = block(b);
        } else {
          arm.body = parseBlock(ctx);
        }
        arms.push_back(arm);
        continue;
      }
      // Else ends the arms; its block must be followed by End If.
      if (accept(Kw::Else)) {
        s->ifs.hasElse = true;
        s->ifs.elseBody = parseBlock(ctx);
      }
      break;
    }
    if (!isKw(Kw::End)) fail(cerr::ExpectedEnd);
    advance();
    expect(Kw::If, cerr::ExpectedIf);
    return finishIf(s, arms);
  }

  Stmt* parseSelect(Context& ctx, SourcePos pos) {
    advance();
    expect(Kw::Case, cerr::ExpectedCase);
    Stmt* s = stmt(StmtKind::Select, pos);
    s->select.subject = parseExpr();
    endOfStatement();
    // Only separators may stand between Select Case and the first Case; anything else skips the
    // loop and fails at the End check.
    skipSeparators();
    std::vector<CaseArm> arms;
    bool sawElse = false;
    while (isKw(Kw::Case)) {
      // Case Else must be the last arm: a Case after it fails with ExpectedEnd.
      if (sawElse) fail(cerr::ExpectedEnd);
      advance();
      CaseArm arm{};
      if (accept(Kw::Else)) {
        sawElse = true;
        arm.isElse = true;
      } else {
        std::vector<Expr*> values;
        for (;;) {
          // Case 1, 2, x gives one arm with three values.
          values.push_back(parseExpr());
          if (!accept(Tok::Comma)) break;
        }
        arm.values = list(values);
        // "Case 1  r = 200": the arm's first statement may follow on the same line.
      }
      // The arm's block stops at the next Case or at End.
      arm.body = parseBlock(ctx);
      arms.push_back(arm);
    }
    if (!isKw(Kw::End)) fail(cerr::ExpectedEnd);
    advance();
    expect(Kw::Select, cerr::ExpectedSelect);
    s->select.arms = arena_.copy(arms);
    s->select.count = static_cast<uint32_t>(arms.size());
    return s;
  }

  Stmt* parseFor(Context& ctx, SourcePos pos) {
    advance();
    if (accept(Kw::Each)) {
      Stmt* s = stmt(StmtKind::ForEach, pos);
      Expr* var = make(ExprKind::Name);
      var->name.id = identifier();
      s->forEach.var = var;
      expect(Kw::In, cerr::ExpectedIn);
      s->forEach.collection = parseExpr();
      endOfStatement();
      // Both For forms raise the For count, so Exit For works in either.
      ++ctx.forDepth;
      s->forEach.body = parseBlock(ctx);
      --ctx.forDepth;
      closeNext();
      return s;
    }
    Stmt* s = stmt(StmtKind::For, pos);
    // The counter of a For must be a bare identifier; a member or other token fails with
    // InvalidForVariable.
    if (tok_.type != Tok::Ident) fail(cerr::InvalidForVariable);
    Expr* var = make(ExprKind::Name);
    var->name.id = identifier();
    s->forLoop.var = var;
    expect(Tok::Eq, cerr::ExpectedEquals);
    s->forLoop.from = parseExpr();
    expect(Kw::To, cerr::ExpectedTo);
    s->forLoop.to = parseExpr();
    s->forLoop.step = accept(Kw::Step) ? parseExpr() : nullptr;
    endOfStatement();
    ++ctx.forDepth;
    s->forLoop.body = parseBlock(ctx);
    --ctx.forDepth;
    closeNext();
    return s;
  }

  void closeNext() {
    expect(Kw::Next, cerr::ExpectedNext);
    // A name after Next is skipped without comparing it to the loop variable.
    if (tok_.type == Tok::Ident) advance();  // "Next i"
  }

  Stmt* parseDo(Context& ctx, SourcePos pos) {
    advance();
    Stmt* s = stmt(StmtKind::Do, pos);
    // The condition may stand after Do or after Loop, not both; with neither it stays null.
    if (isKw(Kw::While) || isKw(Kw::Until)) {
      s->doLoop.until = isKw(Kw::Until);
      advance();
      s->doLoop.condition = parseExpr();
    }
    endOfStatement();
    ++ctx.doDepth;
    s->doLoop.body = parseBlock(ctx);
    --ctx.doDepth;
    expect(Kw::Loop, cerr::ExpectedLoop);
    if (isKw(Kw::While) || isKw(Kw::Until)) {
      // A second condition after Loop fails with ExpectedEndOfStatement.
      if (s->doLoop.condition) fail(cerr::ExpectedEndOfStatement);
      s->doLoop.until = isKw(Kw::Until);
      s->doLoop.testAtEnd = true;
      advance();
      s->doLoop.condition = parseExpr();
    }
    return s;
  }

  Stmt* parseExit(Context& ctx, SourcePos pos) {
    advance();
    Stmt* s = stmt(StmtKind::Exit, pos);
    // The word after Exit is copied now because accept moves tok_ on; every error below points at
    // that word through this local fail, which hides the member.
    Token what = tok_;
    auto fail = [&](int32_t n) { throw CompileError(n, what.line, what.column); };
    auto procKind = [&](std::initializer_list<ProcKind> ks) {
      return ctx.proc && std::find(ks.begin(), ks.end(), ctx.proc->kind) != ks.end();
    };
    if (accept(Kw::Do)) {
      // Exit Do needs an enclosing Do within this procedure, and Exit For likewise needs a For.
      if (ctx.doDepth == 0) fail(cerr::InvalidExit);
      s->exit = ExitKind::Do;
    } else if (accept(Kw::For)) {
      if (ctx.forDepth == 0) fail(cerr::InvalidExit);
      s->exit = ExitKind::For;
    } else if (accept(Kw::Function)) {
      if (!procKind({ProcKind::Function})) fail(cerr::InvalidExit);
      s->exit = ExitKind::Function;
    } else if (accept(Kw::Sub)) {
      if (!procKind({ProcKind::Sub})) fail(cerr::InvalidExit);
      s->exit = ExitKind::Sub;
    } else if (accept(Kw::Property)) {
      // Exit Property is allowed in a Get, Let or Set.
      if (!procKind({ProcKind::PropertyGet, ProcKind::PropertyLet, ProcKind::PropertySet})) fail(cerr::InvalidExit);
      s->exit = ExitKind::Property;
    } else {
      // Exit alone, or followed by any other word, fails with InvalidExit.
      fail(cerr::InvalidExit);
    }
    return s;
  }

  Lexer lex_;
  Token tok_;
  std::optional<Token> ahead_;  // read by lookAhead, not yet current
  // Owned here until run moves it out; on a thrown error it is destroyed with the Parser.
  std::unique_ptr<Unit> unit_;
  // Nodes are allocated in the Unit's own arena, so they live as long as the returned Unit.
  NodeArena& arena_;
  // Computed once for the thread in the constructor; enterLevel compares against it.
  const char* stackLimit_;
  int nesting_ = 0;
  std::vector<ChainLink> chainStack_;
  // Text to its index in the Unit's text table, for this parse only.
  std::unordered_map<std::string, uint32_t> textIndex_;
};

}  // namespace

// Each call builds a new Parser, runs it once and returns the Unit; syntax errors leave as
// CompileError.
std::unique_ptr<Unit> parse(std::string_view source, std::string_view name) { return Parser(source, name).run(); }

}  // namespace vareru::vbs
