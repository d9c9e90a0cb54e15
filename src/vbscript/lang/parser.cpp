#include "vbscript/lang/parser.h"

#include <algorithm>

#include "core/variant_convert.h"
#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/lexer.h"

namespace vareru::vbs {

namespace {

// Deeper nesting than this is refused: running a tree needs stack in proportion to its depth.
constexpr int kMaxNesting = 200;
constexpr int kMaxExprDepth = 1500;

// Binding strength of binary operators, weakest first.
int precedence(const Token& t, Op& op) {
  switch (t.type) {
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
constexpr int kNotPrecedence = 6;

int depthOf(const Expr* e);

struct Context {
  Procedure* proc = nullptr;
  ClassDecl* cls = nullptr;
  int doDepth = 0;
  int forDepth = 0;
};

class Parser {
 public:
  explicit Parser(std::string_view src) : lex_(src), unit_(std::make_unique<Unit>()) {
    auto st = std::make_shared<SourceText>();
    st->text.assign(src);
    unit_->source = st;
    advance();
  }

  std::unique_ptr<Unit> run() {
    Context ctx;
    bool first = true;
    for (;;) {
      skipSeparators();
      if (tok_.type == Tok::End) break;
      if (isKw(Kw::Option)) {
        if (!first) fail(cerr::MustBeFirstStatement);
        advance();
        if (!isKw(Kw::Explicit)) fail(cerr::ExpectedIdentifier);
        advance();
        unit_->optionExplicit = true;
      } else if (!parseModuleItem(ctx)) {
        StmtPtr s = parseStatement(ctx);
        if (s) unit_->top.push_back(std::move(s));
      }
      first = false;
      endOfStatement();
    }
    return std::move(unit_);
  }

 private:
  // ---- tokens

  void advance() { tok_ = lex_.next(); }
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

  bool atStatementEnd() const {
    return tok_.type == Tok::Newline || tok_.type == Tok::Colon || tok_.type == Tok::End ||
           (tok_.type == Tok::Keyword && tok_.kw == Kw::Else);
  }
  void skipSeparators() {
    while (tok_.type == Tok::Newline || tok_.type == Tok::Colon) advance();
  }
  void skipNewlines() {
    while (tok_.type == Tok::Newline) advance();
  }
  void endOfStatement() {
    if (tok_.type == Tok::Newline || tok_.type == Tok::Colon || tok_.type == Tok::End) return;
    fail(cerr::ExpectedEndOfStatement);
  }

  std::string identifier() {
    if (tok_.type != Tok::Ident) fail(cerr::ExpectedIdentifier);
    std::string n = std::move(tok_.text);
    advance();
    return n;
  }
  // After '.' any word is a member name, keywords included.
  std::string memberName() {
    if (tok_.type == Tok::Ident) return identifier();
    if (tok_.type == Tok::Keyword) {
      std::string n = tok_.text;
      advance();
      return n;
    }
    fail(cerr::ExpectedIdentifier);
  }

  struct Nest {
    Parser& p;
    explicit Nest(Parser& pp) : p(pp) {
      if (++p.nesting_ > kMaxNesting) p.fail(cerr::OutOfMemory);
    }
    ~Nest() { --p.nesting_; }
  };

  // ---- expressions

  ExprPtr make(ExprKind k) { return std::make_unique<Expr>(k, tok_.line, tok_.column); }

  ExprPtr binary(Op op, ExprPtr l, ExprPtr r, int line, int col) {
    auto e = std::make_unique<Expr>(ExprKind::Binary, line, col);
    e->op = op;
    e->a = std::move(l);
    e->b = std::move(r);
    checkDepth(e.get());
    return e;
  }
  ExprPtr unary(Op op, ExprPtr x, int line, int col) {
    auto e = std::make_unique<Expr>(ExprKind::Unary, line, col);
    e->op = op;
    e->a = std::move(x);
    checkDepth(e.get());
    return e;
  }
  void checkDepth(Expr* e) {
    int d = 1;
    if (e->a) d = std::max(d, depthOf(e->a.get()) + 1);
    if (e->b) d = std::max(d, depthOf(e->b.get()) + 1);
    for (auto& x : e->args) if (x) d = std::max(d, depthOf(x.get()) + 1);
    if (d > kMaxExprDepth) fail(cerr::OutOfMemory);
    e->depth = static_cast<uint16_t>(d);
  }

  ExprPtr parseExpr(int minPrec = 1) {
    Nest n(*this);
    ExprPtr left = parsePrefix();
    return parseBinaryRest(std::move(left), minPrec);
  }

  ExprPtr parseBinaryRest(ExprPtr left, int minPrec) {
    for (;;) {
      Op op;
      int p = precedence(tok_, op);
      if (p == 0 || p < minPrec) return left;
      int line = tok_.line, col = tok_.column;
      advance();
      ExprPtr right = parsePrefix();
      right = parseBinaryRest(std::move(right), p + 1);
      left = binary(op, std::move(left), std::move(right), line, col);
    }
  }

  ExprPtr parsePrefix() {
    Nest n(*this);
    if (isKw(Kw::Not)) {
      int line = tok_.line, col = tok_.column;
      advance();
      ExprPtr x = parsePrefix();
      x = parseBinaryRest(std::move(x), kNotPrecedence + 1);
      return unary(Op::Not, std::move(x), line, col);
    }
    return parseSignedOperand();
  }
  // A sign binds tighter than '^': -2 ^ 2 is 4.
  ExprPtr parseSignedOperand() {
    Nest n(*this);
    int line = tok_.line, col = tok_.column;
    if (tok_.type == Tok::Minus) {
      advance();
      return unary(Op::Neg, parseSignedOperand(), line, col);
    }
    if (tok_.type == Tok::Plus) {
      advance();
      return parseSignedOperand();
    }
    if (isKw(Kw::Not)) return parsePrefix();
    return parsePostfix();
  }

  ExprPtr literal(Variant v) {
    ExprPtr e = make(ExprKind::Literal);
    e->value = std::move(v);
    advance();
    return e;
  }

  ExprPtr parsePrimary() {
    switch (tok_.type) {
      case Tok::Number: case Tok::Date: return literal(tok_.value);
      case Tok::String: return literal(Variant(std::string(tok_.text)));
      case Tok::LParen: {
        ExprPtr e = make(ExprKind::Paren);
        advance();
        e->a = parseExpr();
        expect(Tok::RParen, cerr::ExpectedRParen);
        checkDepth(e.get());
        return e;
      }
      case Tok::Dot: {
        // A member of the object of the enclosing With.
        ExprPtr e = make(ExprKind::Member);
        advance();
        e->name = memberName();
        return e;
      }
      case Tok::Ident: {
        ExprPtr e = make(ExprKind::Name);
        e->name = identifier();
        return e;
      }
      case Tok::Keyword:
        switch (tok_.kw) {
          case Kw::True: return literal(Variant(true));
          case Kw::False: return literal(Variant(false));
          case Kw::Empty: return literal(Variant());
          case Kw::Null: return literal(Variant::null());
          case Kw::Nothing: return literal(Variant::nothing());
          case Kw::Me: {
            ExprPtr e = make(ExprKind::Me);
            advance();
            return e;
          }
          case Kw::New: {
            ExprPtr e = make(ExprKind::New);
            advance();
            e->name = identifier();
            return e;
          }
          default: break;
        }
        [[fallthrough]];
      default: fail(cerr::ExpectedExpression);
    }
  }

  // Arguments inside parentheses; an empty place is an omitted argument.
  void parseParenArgs(std::vector<ExprPtr>& args) {
    advance();  // '('
    if (accept(Tok::RParen)) return;
    for (;;) {
      if (tok_.type == Tok::Comma || tok_.type == Tok::RParen) args.push_back(make(ExprKind::Missing));
      else args.push_back(parseExpr());
      if (accept(Tok::Comma)) continue;
      expect(Tok::RParen, cerr::ExpectedRParen);
      return;
    }
  }

  ExprPtr parsePostfix() {
    ExprPtr e = parsePrimary();
    for (;;) {
      if (tok_.type == Tok::Dot && !tok_.spaceBefore) {
        if (e->kind != ExprKind::Name && e->kind != ExprKind::Member && e->kind != ExprKind::Call &&
            e->kind != ExprKind::Me && e->kind != ExprKind::Paren)
          return e;
        ExprPtr m = make(ExprKind::Member);
        advance();
        m->name = memberName();
        m->a = std::move(e);
        checkDepth(m.get());
        e = std::move(m);
      } else if (tok_.type == Tok::LParen) {
        if (e->kind != ExprKind::Name && e->kind != ExprKind::Member && e->kind != ExprKind::Call) return e;
        ExprPtr c = make(ExprKind::Call);
        parseParenArgs(c->args);
        c->a = std::move(e);
        checkDepth(c.get());
        e = std::move(c);
      } else {
        return e;
      }
    }
  }

  // ---- statements

  // Declarations that only appear at module level (procedures, classes, Public/Private).
  bool parseModuleItem(Context& ctx) {
    if (isKw(Kw::Sub) || isKw(Kw::Function)) {
      parseProcedure(ctx, true, false);
      return true;
    }
    if (isKw(Kw::Class)) {
      parseClass();
      return true;
    }
    if (isKw(Kw::Property)) fail(cerr::MustBeInsideClass);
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
      } else {
        parseGlobalDims();
      }
      return true;
    }
    return false;
  }

  void parseGlobalDims() {
    for (;;) {
      DimItem item = parseDimItem();
      GlobalDecl g;
      g.name = item.name;
      g.line = item.line;
      g.column = item.column;
      g.isArray = item.isArray;
      g.upper = constantBounds(item);
      unit_->globals.push_back(std::move(g));
      if (!accept(Tok::Comma)) break;
    }
  }

  DimItem parseDimItem() {
    DimItem item;
    item.line = tok_.line;
    item.column = tok_.column;
    item.name = identifier();
    if (tok_.type == Tok::LParen) {
      item.isArray = true;
      advance();
      if (!accept(Tok::RParen)) {
        for (;;) {
          item.bounds.push_back(parseExpr());
          if (accept(Tok::Comma)) continue;
          expect(Tok::RParen, cerr::ExpectedRParen);
          break;
        }
      }
    }
    return item;
  }

  // Dim sizes must be integer constants.
  std::vector<int32_t> constantBounds(const DimItem& item) {
    std::vector<int32_t> out;
    for (const ExprPtr& b : item.bounds) {
      const Expr* e = b.get();
      bool neg = false;
      if (e->kind == ExprKind::Unary && e->op == Op::Neg) { neg = true; e = e->a.get(); }
      if (e->kind != ExprKind::Literal || !e->value.isNumeric())
        throw CompileError(cerr::ExpectedInteger, b->line, b->column);
      int32_t v;
      try {
        v = toLong(e->value);
      } catch (const AutoError&) {
        throw CompileError(cerr::ExpectedInteger, b->line, b->column);
      }
      out.push_back(neg ? -v : v);
    }
    return out;
  }

  // Const a = literal [, b = literal]; at module level (proc null) they become globals.
  void parseConstList(Procedure* proc) {
    for (;;) {
      int line = tok_.line, column = tok_.column;
      std::string name = identifier();
      expect(Tok::Eq, cerr::ExpectedEquals);
      Variant v = constantValue();
      if (proc) {
        pendingConsts_.push_back({std::move(name), std::move(v)});
      } else {
        GlobalDecl g;
        g.name = std::move(name);
        g.line = line;
        g.column = column;
        g.isConst = true;
        g.constValue = std::move(v);
        unit_->globals.push_back(std::move(g));
      }
      if (!accept(Tok::Comma)) break;
    }
  }

  Variant constantValue() {
    bool neg = false;
    while (tok_.type == Tok::Minus || tok_.type == Tok::Plus) {
      if (tok_.type == Tok::Minus) neg = !neg;
      advance();
    }
    bool paren = accept(Tok::LParen);
    Variant v;
    switch (tok_.type) {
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
    if (!accept(Tok::LParen)) return;
    if (accept(Tok::RParen)) return;
    for (;;) {
      Param prm;
      if (accept(Kw::ByVal)) prm.byVal = true;
      else accept(Kw::ByRef);
      prm.name = identifier();
      if (accept(Tok::LParen)) expect(Tok::RParen, cerr::ExpectedRParen);
      p.params.push_back(std::move(prm));
      if (accept(Tok::Comma)) continue;
      expect(Tok::RParen, cerr::ExpectedRParen);
      return;
    }
  }

  Ref<Procedure> parseProcedure(Context& outer, bool isPublic, bool isDefault) {
    auto p = makeRef<Procedure>();
    p->line = tok_.line;
    p->column = tok_.column;
    p->isPublic = isPublic;
    p->isDefault = isDefault;
    p->source = unit_->source;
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
    p->name = identifier();
    parseParams(*p);
    if ((p->kind == ProcKind::PropertyLet || p->kind == ProcKind::PropertySet) && p->params.empty())
      fail(cerr::PropertyNeedsArgument);
    if (isDefault && p->kind != ProcKind::PropertyGet && p->kind != ProcKind::Function && p->kind != ProcKind::Sub)
      fail(cerr::DefaultOnlyOnGet);
    endOfStatement();

    Context ctx;
    ctx.proc = p.get();
    ctx.cls = outer.cls;
    auto saved = std::move(pendingConsts_);
    pendingConsts_.clear();
    p->body = parseBlock(ctx);
    if (!isKw(Kw::End)) fail(cerr::ExpectedEnd);
    advance();
    if (!accept(endKw)) {
      fail(endKw == Kw::Sub ? cerr::ExpectedSub : endKw == Kw::Function ? cerr::ExpectedFunction : cerr::ExpectedProperty);
    }
    // Constants of a procedure become leading statements that the resolver turns into values.
    if (!pendingConsts_.empty()) {
      Block consts;
      for (auto& [name, v] : pendingConsts_) {
        auto s = std::make_unique<Stmt>(StmtKind::Dim, p->line, p->column);
        DimItem item;
        item.name = name;
        item.bind.kind = BindKind::Const;
        auto lit = std::make_unique<Expr>(ExprKind::Literal, p->line, p->column);
        lit->value = v;
        item.bounds.push_back(std::move(lit));
        s->items.push_back(std::move(item));
        consts.push_back(std::move(s));
      }
      for (auto& s : p->body) consts.push_back(std::move(s));
      p->body = std::move(consts);
    }
    pendingConsts_ = std::move(saved);
    if (!outer.cls) unit_->procs.push_back(p);
    return p;
  }

  void parseClass() {
    advance();  // Class
    auto cls = makeRef<ClassDecl>();
    cls->line = tok_.line;
    cls->name = identifier();
    endOfStatement();
    Context ctx;
    ctx.cls = cls.get();
    for (;;) {
      skipSeparators();
      if (isKw(Kw::End)) {
        advance();
        expect(Kw::Class, cerr::ExpectedClass);
        break;
      }
      if (tok_.type == Tok::End) fail(cerr::ExpectedEnd);
      bool isPublic = true, isDefault = false, visibility = false;
      if (isKw(Kw::Public) || isKw(Kw::Private)) {
        isPublic = isKw(Kw::Public);
        visibility = true;
        advance();
      }
      if (isKw(Kw::Default)) {
        if (!isPublic) fail(cerr::DefaultNeedsPublic);
        advance();
        isDefault = true;
        if (!isKw(Kw::Sub) && !isKw(Kw::Function) && !isKw(Kw::Property)) fail(cerr::DefaultOnlyOnProcedures);
      }
      if (isKw(Kw::Sub) || isKw(Kw::Function) || isKw(Kw::Property)) {
        Ref<Procedure> p = parseProcedure(ctx, isPublic, isDefault);
        p->owner = cls.get();
        cls->procs.push_back(p);
      } else if (isKw(Kw::Dim) || visibility) {
        if (!visibility) advance();
        if (isKw(Kw::Const)) fail(cerr::ExpectedStatement);
        for (;;) {
          DimItem item = parseDimItem();
          FieldDecl f;
          f.name = item.name;
          f.isPublic = isPublic;
          f.isArray = item.isArray;
          f.upper = constantBounds(item);
          cls->fields.push_back(std::move(f));
          if (!accept(Tok::Comma)) break;
        }
      } else {
        fail(cerr::ExpectedStatement);
      }
      endOfStatement();
    }
    unit_->classes.push_back(cls);
  }

  static bool blockEnd(const Token& t) {
    if (t.type == Tok::End) return true;
    if (t.type != Tok::Keyword) return false;
    switch (t.kw) {
      case Kw::End: case Kw::Else: case Kw::ElseIf: case Kw::Case: case Kw::Loop: case Kw::Next: case Kw::Wend:
        return true;
      default: return false;
    }
  }

  Block parseBlock(Context& ctx) {
    Nest n(*this);
    Block b;
    for (;;) {
      skipSeparators();
      if (blockEnd(tok_)) return b;
      StmtPtr s = parseStatement(ctx);
      if (s) b.push_back(std::move(s));
      endOfStatement();
    }
  }

  StmtPtr stmt(StmtKind k, int line, int col) { return std::make_unique<Stmt>(k, line, col); }

  StmtPtr parseStatement(Context& ctx) {
    Nest n(*this);
    int line = tok_.line, col = tok_.column;
    if (tok_.type == Tok::Keyword || (tok_.type == Tok::Ident && tok_.kw != Kw::None && tok_.kw != Kw::Default &&
                                      tok_.kw != Kw::Step && tok_.kw != Kw::Explicit && tok_.kw != Kw::Error)) {
      switch (tok_.kw) {
        case Kw::Dim: {
          advance();
          return parseDim(ctx, line, col);
        }
        case Kw::Public: case Kw::Private:
          if (ctx.proc) fail(cerr::ExpectedStatement);
          break;
        case Kw::Const: {
          advance();
          if (!ctx.proc) {
            parseConstList(nullptr);
            return nullptr;
          }
          parseConstList(ctx.proc);
          return nullptr;
        }
        case Kw::ReDim: return parseReDim(line, col);
        case Kw::Erase: {
          advance();
          auto s = stmt(StmtKind::Erase, line, col);
          for (;;) {
            DimItem item;
            item.line = tok_.line;
            item.column = tok_.column;
            item.name = identifier();
            s->items.push_back(std::move(item));
            if (!accept(Tok::Comma)) break;
          }
          return s;
        }
        case Kw::Set: {
          advance();
          auto s = stmt(StmtKind::Set, line, col);
          s->target = parsePostfix();
          checkAssignable(*s->target);
          expect(Tok::Eq, cerr::ExpectedEquals);
          s->value = parseExpr();
          return s;
        }
        case Kw::Call: {
          advance();
          auto s = stmt(StmtKind::Call, line, col);
          s->target = parsePostfix();
          if (s->target->kind != ExprKind::Name && s->target->kind != ExprKind::Member && s->target->kind != ExprKind::Call)
            fail(cerr::ExpectedIdentifier);
          return s;
        }
        case Kw::If: return parseIf(ctx, line, col);
        case Kw::Select: return parseSelect(ctx, line, col);
        case Kw::For: return parseFor(ctx, line, col);
        case Kw::Do: return parseDo(ctx, line, col);
        case Kw::While: {
          advance();
          auto s = stmt(StmtKind::While, line, col);
          s->value = parseExpr();
          endOfStatement();
          s->blocks.push_back(parseBlock(ctx));
          expect(Kw::Wend, cerr::ExpectedWend);
          return s;
        }
        case Kw::Exit: return parseExit(ctx, line, col);
        case Kw::With: {
          advance();
          auto s = stmt(StmtKind::With, line, col);
          s->target = parseExpr();
          endOfStatement();
          s->blocks.push_back(parseBlock(ctx));
          expect(Kw::End, cerr::ExpectedEnd);
          expect(Kw::With, cerr::ExpectedWith);
          return s;
        }
        case Kw::On: {
          advance();
          expect(Kw::Error, cerr::Syntax);
          if (accept(Kw::Resume)) {
            expect(Kw::Next, cerr::Syntax);
            return stmt(StmtKind::OnErrorResumeNext, line, col);
          }
          expect(Kw::GoTo, cerr::Syntax);
          if (tok_.type != Tok::Number || !tok_.value.sameAs(Variant(int16_t{0}))) fail(cerr::Syntax);
          advance();
          return stmt(StmtKind::OnErrorGoto0, line, col);
        }
        case Kw::Stop: advance(); return stmt(StmtKind::Nop, line, col);
        case Kw::Randomize: {
          advance();
          auto s = stmt(StmtKind::Randomize, line, col);
          if (!atStatementEnd()) s->from = parseExpr();
          return s;
        }
        case Kw::Sub: case Kw::Function: case Kw::Class: case Kw::Property:
          fail(cerr::ExpectedStatement);
        case Kw::Me: break;
        case Kw::Option: fail(cerr::MustBeFirstStatement);
        case Kw::Loop: fail(cerr::LoopWithoutDo);
        case Kw::Next: fail(cerr::UnexpectedNext);
        default: fail(cerr::ExpectedStatement);
      }
    }
    if (tok_.type != Tok::Ident && tok_.type != Tok::Dot && !isKw(Kw::Me)) fail(cerr::ExpectedStatement);
    return parseAssignOrCall(line, col);
  }

  void checkAssignable(const Expr& e) {
    if (e.kind == ExprKind::Name || e.kind == ExprKind::Member) return;
    if (e.kind == ExprKind::Call && e.a->kind != ExprKind::Me) return;
    throw CompileError(cerr::ExpectedIdentifier, e.line, e.column);
  }

  StmtPtr parseAssignOrCall(int line, int col) {
    ExprPtr lhs = parsePostfix();
    if (tok_.type == Tok::Eq) {
      checkAssignable(*lhs);
      advance();
      auto s = stmt(StmtKind::Assign, line, col);
      s->target = std::move(lhs);
      s->value = parseExpr();
      return s;
    }
    if (lhs->kind == ExprKind::Me) fail(cerr::InvalidMe);
    auto s = stmt(StmtKind::Call, line, col);
    if (atStatementEnd()) {
      if (lhs->kind == ExprKind::Call) {
        // f(x) as a statement passes x in parentheses, that is by value; f(x, y) is an error.
        if (lhs->args.size() > 1) throw CompileError(cerr::CannotUseParens, tok_.line, tok_.column);
        if (lhs->args.size() == 1) lhs->args[0] = paren(std::move(lhs->args[0]));
      }
      s->target = std::move(lhs);
      return s;
    }
    auto call = std::make_unique<Expr>(ExprKind::Call, lhs->line, lhs->column);
    if (lhs->kind == ExprKind::Call && lhs->args.size() == 1 && lhs->args[0]->kind != ExprKind::Missing) {
      // "f (a) + 1, b": the parenthesised part opens the first argument.
      ExprPtr first = paren(std::move(lhs->args[0]));
      first = parseBinaryRest(std::move(first), 1);
      call->a = std::move(lhs->a);
      call->args.push_back(std::move(first));
      if (!atStatementEnd()) {
        expect(Tok::Comma, cerr::ExpectedEndOfStatement);
        parseBareArgs(call->args);
      }
    } else {
      call->a = std::move(lhs);
      parseBareArgs(call->args);
    }
    checkDepth(call.get());
    s->target = std::move(call);
    return s;
  }

  ExprPtr paren(ExprPtr x) {
    if (x->kind == ExprKind::Missing) return x;
    auto p = std::make_unique<Expr>(ExprKind::Paren, x->line, x->column);
    p->a = std::move(x);
    checkDepth(p.get());
    return p;
  }

  // Arguments of a call statement written without parentheses: "f a, , b".
  void parseBareArgs(std::vector<ExprPtr>& args) {
    for (;;) {
      if (tok_.type == Tok::Comma) args.push_back(make(ExprKind::Missing));
      else if (atStatementEnd()) { args.push_back(make(ExprKind::Missing)); return; }
      else args.push_back(parseExpr());
      if (!accept(Tok::Comma)) {
        if (!atStatementEnd()) fail(cerr::ExpectedEndOfStatement);
        return;
      }
    }
  }

  StmtPtr parseDim(Context& ctx, int line, int col) {
    if (!ctx.proc && !ctx.cls) {
      parseGlobalDims();
      return nullptr;
    }
    auto s = stmt(StmtKind::Dim, line, col);
    for (;;) {
      DimItem item = parseDimItem();
      std::vector<int32_t> upper = constantBounds(item);
      item.bounds.clear();
      for (int32_t u : upper) {
        auto lit = std::make_unique<Expr>(ExprKind::Literal, item.line, item.column);
        lit->value = Variant(u);
        item.bounds.push_back(std::move(lit));
      }
      s->items.push_back(std::move(item));
      if (!accept(Tok::Comma)) break;
    }
    return s;
  }

  StmtPtr parseReDim(int line, int col) {
    advance();
    auto s = stmt(StmtKind::ReDim, line, col);
    s->flag = accept(Kw::Preserve);
    for (;;) {
      DimItem item;
      item.line = tok_.line;
      item.column = tok_.column;
      item.name = identifier();
      item.isArray = true;
      expect(Tok::LParen, cerr::ExpectedLParen);
      for (;;) {
        item.bounds.push_back(parseExpr());
        if (accept(Tok::Comma)) continue;
        expect(Tok::RParen, cerr::ExpectedRParen);
        break;
      }
      s->items.push_back(std::move(item));
      if (!accept(Tok::Comma)) break;
    }
    return s;
  }

  // Statements of a single-line If branch: "If c Then a : b Else d".
  Block parseInlineStatements(Context& ctx) {
    Block b;
    for (;;) {
      if (tok_.type == Tok::Newline || tok_.type == Tok::End || isKw(Kw::Else) || isKw(Kw::End)) return b;
      if (tok_.type == Tok::Colon) { advance(); continue; }
      StmtPtr s = parseStatement(ctx);
      if (s) b.push_back(std::move(s));
      if (!(tok_.type == Tok::Colon || tok_.type == Tok::Newline || tok_.type == Tok::End || isKw(Kw::Else) ||
            isKw(Kw::End)))
        fail(cerr::ExpectedEndOfStatement);
    }
  }

  StmtPtr parseIf(Context& ctx, int line, int col) {
    advance();
    auto s = stmt(StmtKind::If, line, col);
    s->conds.push_back(parseExpr());
    expect(Kw::Then, cerr::ExpectedThen);
    if (tok_.type != Tok::Newline && tok_.type != Tok::End) {
      s->blocks.push_back(parseInlineStatements(ctx));
      if (accept(Kw::Else)) {
        s->flag = true;
        s->blocks.push_back(parseInlineStatements(ctx));
      }
      // "End If" may close a single-line If on the same line.
      if (isKw(Kw::End)) {
        advance();
        expect(Kw::If, cerr::ExpectedIf);
      }
      return s;
    }
    s->blocks.push_back(parseBlock(ctx));
    for (;;) {
      if (accept(Kw::ElseIf)) {
        s->conds.push_back(parseExpr());
        expect(Kw::Then, cerr::ExpectedThen);
        if (tok_.type != Tok::Newline && tok_.type != Tok::Colon && tok_.type != Tok::End) {
          // "ElseIf c Then stmt" on one line, the block going on below.
          Block b;
          StmtPtr st = parseStatement(ctx);
          if (st) b.push_back(std::move(st));
          Block rest = parseBlock(ctx);
          for (auto& r : rest) b.push_back(std::move(r));
          s->blocks.push_back(std::move(b));
        } else {
          s->blocks.push_back(parseBlock(ctx));
        }
        continue;
      }
      if (accept(Kw::Else)) {
        s->flag = true;
        s->blocks.push_back(parseBlock(ctx));
      }
      break;
    }
    if (!isKw(Kw::End)) fail(cerr::ExpectedEnd);
    advance();
    expect(Kw::If, cerr::ExpectedIf);
    return s;
  }

  StmtPtr parseSelect(Context& ctx, int line, int col) {
    advance();
    expect(Kw::Case, cerr::ExpectedCase);
    auto s = stmt(StmtKind::Select, line, col);
    s->value = parseExpr();
    endOfStatement();
    skipSeparators();
    bool sawElse = false;
    while (isKw(Kw::Case)) {
      if (sawElse) fail(cerr::ExpectedEnd);
      advance();
      std::vector<ExprPtr> values;
      if (accept(Kw::Else)) {
        sawElse = true;
      } else {
        for (;;) {
          values.push_back(parseExpr());
          if (!accept(Tok::Comma)) break;
        }
        endOfStatement();
      }
      s->cases.push_back(std::move(values));
      s->blocks.push_back(parseBlock(ctx));
    }
    if (!isKw(Kw::End)) fail(cerr::ExpectedEnd);
    advance();
    expect(Kw::Select, cerr::ExpectedSelect);
    return s;
  }

  StmtPtr parseFor(Context& ctx, int line, int col) {
    advance();
    if (accept(Kw::Each)) {
      auto s = stmt(StmtKind::ForEach, line, col);
      s->target = make(ExprKind::Name);
      s->target->name = identifier();
      expect(Kw::In, cerr::ExpectedIn);
      s->value = parseExpr();
      endOfStatement();
      ++ctx.forDepth;
      s->blocks.push_back(parseBlock(ctx));
      --ctx.forDepth;
      closeNext();
      return s;
    }
    auto s = stmt(StmtKind::For, line, col);
    if (tok_.type != Tok::Ident) fail(cerr::InvalidForVariable);
    s->target = make(ExprKind::Name);
    s->target->name = identifier();
    expect(Tok::Eq, cerr::ExpectedEquals);
    s->from = parseExpr();
    expect(Kw::To, cerr::ExpectedTo);
    s->to = parseExpr();
    if (accept(Kw::Step)) s->step = parseExpr();
    endOfStatement();
    ++ctx.forDepth;
    s->blocks.push_back(parseBlock(ctx));
    --ctx.forDepth;
    closeNext();
    return s;
  }

  void closeNext() {
    expect(Kw::Next, cerr::ExpectedNext);
    if (tok_.type == Tok::Ident) advance();  // "Next i"
  }

  StmtPtr parseDo(Context& ctx, int line, int col) {
    advance();
    auto s = stmt(StmtKind::Do, line, col);
    if (isKw(Kw::While) || isKw(Kw::Until)) {
      s->flag = isKw(Kw::Until);
      s->hasCondition = true;
      advance();
      s->value = parseExpr();
    }
    endOfStatement();
    ++ctx.doDepth;
    s->blocks.push_back(parseBlock(ctx));
    --ctx.doDepth;
    expect(Kw::Loop, cerr::ExpectedLoop);
    if (isKw(Kw::While) || isKw(Kw::Until)) {
      if (s->hasCondition) fail(cerr::ExpectedEndOfStatement);
      s->flag = isKw(Kw::Until);
      s->hasCondition = true;
      s->testAtEnd = true;
      advance();
      s->value = parseExpr();
    }
    return s;
  }

  StmtPtr parseExit(Context& ctx, int line, int col) {
    advance();
    auto s = stmt(StmtKind::Exit, line, col);
    Token what = tok_;
    auto fail = [&](int32_t n) { throw CompileError(n, what.line, what.column); };
    auto procKind = [&](std::initializer_list<ProcKind> ks) {
      return ctx.proc && std::find(ks.begin(), ks.end(), ctx.proc->kind) != ks.end();
    };
    if (accept(Kw::Do)) {
      if (ctx.doDepth == 0) fail(cerr::InvalidExit);
      s->exitKind = ExitKind::Do;
    } else if (accept(Kw::For)) {
      if (ctx.forDepth == 0) fail(cerr::InvalidExit);
      s->exitKind = ExitKind::For;
    } else if (accept(Kw::Function)) {
      if (!procKind({ProcKind::Function})) fail(cerr::InvalidExit);
      s->exitKind = ExitKind::Function;
    } else if (accept(Kw::Sub)) {
      if (!procKind({ProcKind::Sub})) fail(cerr::InvalidExit);
      s->exitKind = ExitKind::Sub;
    } else if (accept(Kw::Property)) {
      if (!procKind({ProcKind::PropertyGet, ProcKind::PropertyLet, ProcKind::PropertySet})) fail(cerr::InvalidExit);
      s->exitKind = ExitKind::Property;
    } else {
      fail(cerr::InvalidExit);
    }
    return s;
  }

  Lexer lex_;
  Token tok_;
  std::unique_ptr<Unit> unit_;
  int nesting_ = 0;
  std::vector<std::pair<std::string, Variant>> pendingConsts_;
};

int depthOf(const Expr* e) { return e->depth; }

}  // namespace

std::unique_ptr<Unit> parse(std::string_view source) { return Parser(source).run(); }

std::string SourceText::lineText(int line) const {
  size_t start = 0;
  for (int l = 1; l < line; ++l) {
    size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string::npos) return std::string();
    start = nl + ((text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n') ? 2 : 1);
  }
  size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vareru::vbs
