// Rendering, reporting and handler order

#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

using namespace zolm;

namespace {

// Follows diagnostics from emission to handler and checks the rendered text, the moment of
// reporting and the order in which handlers are asked. A diagnostic stays in flight until it is
// reported, at the latest by its destructor, unless it is abandoned first. Tests install their
// handlers on the fixture's context before emitting; some render against source buffers, others
// keep records to inspect.
class DiagnosticsTest : public ::testing::Test {
protected:
  ZolmContext ctx;
  Builder b{&ctx};
  Location fileLoc(unsigned line, unsigned column, quarn::StringRef file = "input.zir") {
    return FileLineColLoc::get(&ctx, file, line, column);
  }
};

TEST_F(DiagnosticsTest, SourceMgrRendersLineAndCaret) {
  SourceMgr mgr;
  mgr.addBuffer("first line\n  %x = bad.op\n\tlast", "input.zir");
  std::string out;
  quarn::raw_string_ostream os(out);
  SourceMgrDiagnosticHandler handler(mgr, &ctx, os);

  {
    // Held in a variable so that notes can be added; the error and its notes go out together at
    // the closing brace. Column 8 is the `b` of `bad.op`, so the caret line starts with seven
    // spaces.
    InFlightDiagnostic diag = emitError(fileLoc(2, 8)) << "unknown op " << 'x';
    diag.attachNote(fileLoc(1, 1)) << "first defined here";
    diag.attachNote() << "at the same place";
  }
  // The caret line repeats the tab of the source line, so the caret stays under column 2 whatever
  // the tab width.
  emitWarning(fileLoc(3, 2), "tabbed");
  EXPECT_EQ(out, "input.zir:2:8: error: unknown op x\n"
                 "  %x = bad.op\n"
                 "       ^\n"
                 "input.zir:1:1: note: first defined here\n"
                 "first line\n"
                 "^\n"
                 "input.zir:2:8: note: at the same place\n"
                 "  %x = bad.op\n"
                 "       ^\n"
                 "input.zir:3:2: warning: tabbed\n"
                 "\tlast\n"
                 "\t^\n");
}

TEST_F(DiagnosticsTest, LocationsWithoutSourceLine) {
  SourceMgr mgr;
  mgr.addBuffer("only\n", "known.zir");
  std::string out;
  quarn::raw_string_ostream os(out);
  SourceMgrDiagnosticHandler handler(mgr, &ctx, os);

  struct Case {
    Location loc;
    const char *expected;
  };
  // A caret is indented by its column minus one: column 3 gives two spaces, under the `l` of
  // `only`. In the fused case the unknown first child is passed over for the file location behind
  // it.
  Case cases[] = {
      // A file the manager does not hold: no source line.
      {fileLoc(4, 2, "other.zir"), "other.zir:4:2: error: text\n"},
      // A line past the end of the buffer.
      {fileLoc(9, 1, "known.zir"), "known.zir:9:1: error: text\n"},
      // Name and fused locations render their file location.
      {NameLoc::get(b.getStringAttr("n"), fileLoc(1, 3, "known.zir")),
       "known.zir:1:3: error: text\nonly\n  ^\n"},
      {FusedLoc::get(&ctx, {UnknownLoc::get(&ctx), fileLoc(1, 1, "known.zir")},
                     b.getUnitAttr()),
       "known.zir:1:1: error: text\nonly\n^\n"},
      // No file location at all: the textual location.
      {UnknownLoc::get(&ctx), "loc(unknown): error: text\n"},
      {NameLoc::get(b.getStringAttr("n")), "loc(\"n\"): error: text\n"},
  };
  for (const Case &c : cases) {
    out.clear();
    emitError(c.loc, "text");
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(DiagnosticsTest, SourceMgrLineAndColumn) {
  SourceMgr mgr;
  unsigned id = mgr.addBuffer("ab\ncd\n", "f");
  struct Case {
    size_t offset;
    unsigned line, column;
  };
  // In the buffer a is at 0, b at 1, a newline at 2, c at 3, d at 4 and a newline at 5. A newline
  // counts as the last column of the line it ends, so offset 5 is 2:3. Offset 6 is the end, on an
  // empty third line, and 100 is clamped to it.
  for (Case c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 1, 3}, Case{3, 2, 1}, Case{5, 2, 3},
                 Case{6, 3, 1}, Case{100, 3, 1}}) {
    auto [line, column] = mgr.getLineAndColumn(id, c.offset);
    EXPECT_EQ(line, c.line) << c.offset;
    EXPECT_EQ(column, c.column) << c.offset;
  }
  quarn::StringRef contents = mgr.getBufferContents(id);
  EXPECT_EQ(mgr.getLineAndColumn(contents.data() + 4), std::make_pair(2u, 2u));
  EXPECT_EQ(*mgr.getLineText(id, 2), "cd");
  EXPECT_EQ(*mgr.getLineText(id, 3), "");
  EXPECT_FALSE(mgr.getLineText(id, 4));
  EXPECT_EQ(mgr.getLocation(contents.data() + 3, &ctx), fileLoc(2, 1, "f"));
}

TEST_F(DiagnosticsTest, StreamedArgumentsAreBare) {
  CapturingDiagnosticHandler handler(&ctx);
  int64_t negative = -5;
  uint64_t big = ~uint64_t(0);
  (void)(emitError(UnknownLoc::get(&ctx))
         << negative << " " << big << " " << unsigned(7) << " " << Type(b.getF32Type()) << " "
         << Attribute(b.getI64IntegerAttr(1)) << " " << Attribute(b.getStringAttr("a")) << " "
         << VectorType::get({4}, b.getF32Type()) << " " << std::string("s") << " "
         << quarn::ArrayRef<int64_t>({1, 2, 3}));
  // Types and plain strings get no added quotes; those around `a` belong to the textual form of
  // the string attribute.
  ASSERT_EQ(handler.size(), 1u);
  EXPECT_EQ(handler.getRecords()[0].message,
            "-5 18446744073709551615 7 f32 1 : i64 \"a\" vector<4xf32> s 1, 2, 3");
}

TEST_F(DiagnosticsTest, ReportedOnScopeExitUnlessAbandoned) {
  CapturingDiagnosticHandler handler(&ctx);
  {
    InFlightDiagnostic diag = emitError(UnknownLoc::get(&ctx), "kept");
    EXPECT_TRUE(diag.isActive());
    EXPECT_TRUE(handler.empty()) << "reported before the end of the scope";
  }
  EXPECT_EQ(handler.size(), 1u);
  {
    InFlightDiagnostic diag = emitError(UnknownLoc::get(&ctx), "dropped");
    diag.abandon();
    EXPECT_FALSE(diag.isActive());
  }
  EXPECT_EQ(handler.size(), 1u);
  {
    InFlightDiagnostic diag = emitRemark(UnknownLoc::get(&ctx), "now");
    // Delivers at once; the destructor must not send it again, so the count is still 2 after the
    // scope.
    diag.report();
    EXPECT_FALSE(diag.isActive());
    EXPECT_EQ(handler.size(), 2u);
  }
  EXPECT_EQ(handler.size(), 2u);
  // Moving hands the report over; only one diagnostic results.
  {
    InFlightDiagnostic first = emitError(UnknownLoc::get(&ctx), "moved");
    InFlightDiagnostic second = std::move(first);
    EXPECT_FALSE(first.isActive());
  }
  EXPECT_EQ(handler.size(), 3u);
  EXPECT_EQ(handler.getRecords()[2].message, "moved");
}

// The diagnostic converts to a failed result, and the temporary is destroyed on return, which is
// what reports it.
quarn::LogicalResult failWith(ZolmContext *ctx) {
  return emitError(UnknownLoc::get(ctx)) << "as logical result";
}
quarn::ParseResult parseFail(ZolmContext *ctx) {
  return emitError(UnknownLoc::get(ctx)) << "as parse result";
}
quarn::FailureOr<int> failureOr(ZolmContext *ctx) {
  return emitError(UnknownLoc::get(ctx)) << "as failure-or";
}

TEST_F(DiagnosticsTest, ConvertsToFailures) {
  CapturingDiagnosticHandler handler(&ctx);
  EXPECT_TRUE(quarn::failed(failWith(&ctx)));
  EXPECT_TRUE(bool(parseFail(&ctx)));
  EXPECT_TRUE(quarn::failed(quarn::LogicalResult(failureOr(&ctx))));
  ASSERT_EQ(handler.size(), 3u);
  EXPECT_EQ(handler.getRecords()[1].message, "as parse result");
}

TEST_F(DiagnosticsTest, HandlersNewestFirstAndConsuming) {
  std::string order;
  ScopedDiagnosticHandler oldest(&ctx, [&](Diagnostic &) {
    order += "oldest ";
    return quarn::success();
  });
  {
    // Returning failure means the diagnostic was not handled, so the next older handler is asked.
    ScopedDiagnosticHandler passing(&ctx, [&](Diagnostic &diag) {
      order += "passing(" + diag.str() + ") ";
      return quarn::failure();
    });
    emitError(UnknownLoc::get(&ctx), "a");
    EXPECT_EQ(order, "passing(a) oldest ");
    {
      // A callback that returns nothing counts as having handled the diagnostic, so the two older
      // handlers do not see it.
      ScopedDiagnosticHandler consuming(&ctx, [&](Diagnostic &) { order += "consuming "; });
      order.clear();
      emitError(UnknownLoc::get(&ctx), "b");
      EXPECT_EQ(order, "consuming ");
    }
  }
  // Erased handlers are no longer asked.
  order.clear();
  emitError(UnknownLoc::get(&ctx), "c");
  EXPECT_EQ(order, "oldest ");
}

TEST_F(DiagnosticsTest, HandlerMayEmitAndEraseHandlers) {
  // Registered first, so it is asked after the handler below.
  CapturingDiagnosticHandler capture(&ctx);
  DiagnosticEngine &engine = ctx.getDiagEngine();
  // Captured by reference, because the ID is known only once registerHandler returns; the callback
  // reads it later, on the first emission.
  DiagnosticEngine::HandlerID selfID = 0;
  selfID = engine.registerHandler([&](Diagnostic &diag) {
    // Has to come before the remark: that is delivered from within this call and would otherwise
    // reach this handler again, without end.
    engine.eraseHandler(selfID);
    emitRemark(diag.getLocation(), "from handler");
    return quarn::failure();
  });
  emitError(UnknownLoc::get(&ctx), "outer");
  ASSERT_EQ(capture.size(), 2u);
  EXPECT_EQ(capture.getRecords()[0].message, "from handler");
  EXPECT_EQ(capture.getRecords()[1].message, "outer");
  EXPECT_EQ(capture.str(), "loc(unknown): remark: from handler\nloc(unknown): error: outer\n");
}

TEST_F(DiagnosticsTest, CapturedNotes) {
  CapturingDiagnosticHandler handler(&ctx);
  {
    InFlightDiagnostic diag = emitError(fileLoc(1, 2), "main");
    diag.attachNote(fileLoc(3, 4)) << "note " << 1;
  }
  ASSERT_EQ(handler.size(), 1u);
  // Notes are kept in the record of their diagnostic, so the error and its note count as one
  // record.
  ASSERT_EQ(handler.getRecords()[0].notes.size(), 1u);
  EXPECT_EQ(handler.getRecords()[0].notes[0].severity, DiagnosticSeverity::Note);
  EXPECT_EQ(handler.str(), "input.zir:1:2: error: main\ninput.zir:3:4: note: note 1\n");
}

} // namespace
