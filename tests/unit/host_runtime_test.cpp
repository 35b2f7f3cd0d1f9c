// The host's side of the protocol, driven by the library's own service calls.
#include <cstring>

#include "host/host_ref.h"
#include "host_probe.h"

using namespace tavhost;
using hosttest::BlockText;
using hosttest::HostRuntime;
using hosttest::OwnText;
using tav::CallService;

namespace {

// The tag is the first two bytes of the header in front of the data, so the read steps back
// BlockHeaderSize from the block's pointer. The handle must name a live block: the tests call this
// before the block is freed.
uint16_t TagOf(tav::MemHandle h) {
    uint16_t tag;
    std::memcpy(&tag, tav::HandlePointer(h) - tav::BlockHeaderSize, sizeof tag);
    return tag;
}

// Takes k counted from 0, while arg() counts from 1: Record(a, 0) is the first argument. The bytes
// are copied into a record of the test's own, so changing the result leaves the argument block as
// it was.
tav::HostValue Record(tav::ArgBlock* args, int k) {
    tav::HostValue v;
    std::memcpy(&v, &args->arg(k + 1), sizeof v);
    return v;
}

}  // namespace

// An unknown name gets two different answers: command() returns a null pointer, while call()
// throws UsageError.
TEST_F(HostRuntime, AttachesAndFindsCommandsByAnyCase) {
    ASSERT_NE(rt.commandTable(), nullptr);
    EXPECT_EQ(rt.commandTable()->count, 44);
    EXPECT_EQ(rt.attachAnswer(), 5000u);
    ASSERT_NE(rt.command("mytest"), nullptr);
    EXPECT_STREQ(rt.command("MyTest")->name, "MYTEST");
    EXPECT_EQ(rt.command("NOSUCH"), nullptr);
    EXPECT_THROW(rt.call("NOSUCH"), UsageError);
    // Currency counts ten-thousandths, so -123456789 stands for -12345.6789. The expected 6789 is
    // those four decimals without the sign.
    EXPECT_EQ(rt.call("MYTEST", {Value::Currency(-123456789)}).value.integer, 6789);
}

TEST_F(HostRuntime, BuildsOneRecordPerArgument) {
    // The table goes into work area 4, the number the field's reference must carry in `where`
    // further down.
    ASSERT_EQ(rt.workAreas().openText(4, "a,b\nx,y\n", "t"), "");
    rt.variables().assign("v", Value::Integer(1));
    std::vector<Argument> args = {Value::Text("abc"),   Value::Integer(-7),  Value::Number(2.5, 2),
                                  Value::Logical(true), Value::Currency(-1), Value::None(),
                                  VariableArg{"v"},     FieldArg{"T", "b"},  Value::Text("", 'V')};
    // The expectations below sit in the command's body and would be skipped silently if the body
    // did not run. This flag, set on its last line, shows that all of it was reached.
    bool checked = false;
    probe(
        [&](tav::ArgBlock* a) {
            EXPECT_EQ(a->count, 9);
            tav::HostValue c = Record(a, 0);
            // The unary plus makes a temporary copy of the field. The gtest macros take their
            // operands by reference, and a packed field cannot be bound to one.
            EXPECT_EQ(+c.type, 'C');
            EXPECT_EQ(+c.length, 3u);
            EXPECT_EQ(BlockText(c.handle, 3), "abc");
            EXPECT_EQ(TagOf(c.handle), ArgumentTag);
            tav::HostValue i = Record(a, 1);
            EXPECT_EQ(+i.type, 'I');
            EXPECT_EQ(+i.intValue, -7);
            EXPECT_EQ(+i.width, 10);
            tav::HostValue n = Record(a, 2);
            EXPECT_EQ(+n.type, 'N');
            EXPECT_EQ(+n.realValue, 2.5);
            // For a number, `length` holds the count of decimals, here the 2 passed to
            // Value::Number(2.5, 2), and not a size in bytes.
            EXPECT_EQ(+n.length, 2u);
            EXPECT_EQ(+n.width, 10);
            tav::HostValue l = Record(a, 3);
            EXPECT_EQ(+l.type, 'L');
            // For a logical, `length` holds the truth value itself: 1 for true.
            EXPECT_EQ(+l.length, 1u);
            tav::HostValue y = Record(a, 4);
            EXPECT_EQ(+y.type, 'Y');
            EXPECT_EQ(+y.currencyValue, -1);
            EXPECT_EQ(Record(a, 5).type, NoValueLetter);
            // Arguments 7 and 8 were passed by reference, so their slots hold a reference in place
            // of a value and are read with ReadRef instead of Record.
            RefBody var = ReadRef(WordOf(&a->arg(7)));
            int16_t varWhere = var.where;  // packed: copied before comparing
            EXPECT_EQ(+var.type, 'R');
            // Zero marks a variable; a field carries the number of the work area its table is open
            // in.
            EXPECT_EQ(varWhere, 0);
            RefBody field = ReadRef(WordOf(&a->arg(8)));
            int16_t fieldWhere = field.where;
            EXPECT_EQ(+field.type, 'R');
            EXPECT_EQ(fieldWhere, 4);
            tav::HostValue empty = Record(a, 8);
            EXPECT_EQ(+empty.type, 'V');
            EXPECT_EQ(+empty.length, 0u);
            EXPECT_NE(+empty.handle, 0u);  // an empty text still has a block to terminate in
            checked = true;
        },
        args);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(rt.lastHandleReport().clean());
    EXPECT_EQ(rt.handleTable().hint, 1);  // the argument blocks went back
}

TEST_F(HostRuntime, GivesEveryListedParameterARecordEvenWhenLeftOut) {
    // MYTEST reads its first record without looking at the count.
    CallResult r = rt.call("MYTEST");
    EXPECT_EQ(r.value.type, 'I');
    EXPECT_EQ(r.value.integer, 0);
}

// Passing an unknown variable by reference creates it, so the lookup finds an entry that holds no
// value. A field has no such fallback: naming a table that is not open throws UsageError.
TEST_F(HostRuntime, ByReferenceMakesAMissingVariableWithNoValue) {
    probe([](tav::ArgBlock*) {}, {VariableArg{"fresh"}});
    const Value* v = rt.variables().value("FRESH");
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->hasValue());
    EXPECT_THROW(probe([](tav::ArgBlock*) {}, {FieldArg{"nope", "x"}}), UsageError);
}

// Each body returns one kind of result, and the row gives its printed form and type letter, with 0
// for no result. The printed form is compared because it shows quotes, zero bytes and decimals
// exactly.
TEST_F(HostRuntime, TakesOverResultsOfEachKind) {
    struct Case {
        const char* what;
        std::function<void(tav::ArgBlock*)> body;
        std::string printed;
        char type;
    } cases[] = {
        {"nothing", [](tav::ArgBlock*) {}, "(none)", 0},
        {"integer", [](tav::ArgBlock*) { tav::ReturnInteger(-42); }, "-42", 'I'},
        {"logical 5", [](tav::ArgBlock*) { tav::ReturnLogical(5); }, ".T.", 'L'},
        {"H text", [](tav::ArgBlock*) { tav::ReturnString("h\"i"); }, "\"h\\\"i\"", 'H'},
        {"empty H", [](tav::ArgBlock*) { tav::ReturnString(""); }, "\"\"", 'H'},
        {"C text from a block the command frees",
         [](tav::ArgBlock*) {
             // The block is freed when this body ends, and the result is examined after that, so
             // the host must have copied the text during ReturnValue. The view is given its length
             // of 3 because a plain literal would stop at the zero byte.
             tav::OwnedHandle block;
             const tav::HostValue v = OwnText(block, std::string_view("a\0b", 3));
             tav::ReturnValue(&v);
         },
         "\"a\\0b\"", 'C'},
        {"empty C without a block",
         [](tav::ArgBlock*) {
             // Length and handle both stay 0 here. The host has to take this as an empty text and
             // not try to read a block.
             tav::HostValue v = tav::ZeroValue();
             v.type = 'C';
             tav::ReturnValue(&v);
         },
         "\"\"", 'C'},
        {"number",
         [](tav::ArgBlock*) {
             tav::HostValue v = tav::ZeroValue();
             v.type = 'N';
             v.realValue = -0.25;
             v.length = 2;
             tav::ReturnValue(&v);
         },
         "-0.25", 'N'},
        {"currency",
         [](tav::ArgBlock*) {
             // The lowest 64-bit value has no positive counterpart, so printing it by negating
             // first would overflow. Its digits, 9223372036854775808, split before the last four
             // to give 922337203685477.5808.
             tav::HostValue v = tav::ZeroValue();
             v.type = 'Y';
             v.currencyValue = INT64_MIN;
             tav::ReturnValue(&v);
         },
         "$-922337203685477.5808", 'Y'},
    };
    for (auto& c : cases) {
        CallResult r = probe(c.body);
        EXPECT_EQ(r.error, 0) << c.what;
        EXPECT_EQ(r.value.type, c.type) << c.what;
        EXPECT_EQ(FormatValue(r.value), c.printed) << c.what;
        // An H block is the host's to free, and the host freed it.
        EXPECT_TRUE(rt.lastHandleReport().clean()) << c.what;
    }
}

// RaiseError does not come back to the body, so `after` stays false. The integer returned just
// before it is dropped: the outcome is the error with no value.
TEST_F(HostRuntime, ARaisedErrorIsTheOutcomeAndTheCommandStops) {
    bool after = false;
    CallResult r = probe([&](tav::ArgBlock*) {
        tav::ReturnInteger(1);
        tav::RaiseError(302);
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(r.error, 302);
    EXPECT_FALSE(r.value.hasValue());

    // The second service code for raising an error must end in the same way, with its argument as
    // the error number.
    r = probe([](tav::ArgBlock*) { CallService(tav::ServiceRaiseErrorAlt, 9); });
    EXPECT_EQ(r.error, 9);
    EXPECT_EQ(probe([](tav::ArgBlock*) {}).error, 0);  // nothing carries over
}

TEST_F(HostRuntime, LoadsVariablesOfEveryKindIntoNewBlocks) {
    rt.variables().assign("c", Value::Text("text"));
    rt.variables().assign("v", Value::Text("vt", 'V'));
    rt.variables().assign("i", Value::Integer(12));
    rt.variables().assign("n", Value::Number(1.25, 2));
    rt.variables().assign("l", Value::Logical(true));
    rt.variables().assign("y", Value::Currency(-5));
    // This variable exists but was given no value, so loading it succeeds with answer 0 and the
    // type NoValueLetter.
    rt.variables().ensure("u");
    std::vector<tav::HostValue> loaded;
    std::vector<int32_t> answers;
    std::vector<std::string> texts;
    probe(
        [&](tav::ArgBlock* a) {
            for (int k = 0; k < a->count; ++k) {
                tav::HostValue v = tav::ZeroValue();
                // Services answer with an unsigned number. Signed turns it back, so that a host
                // error shows as a negative value and success as 0.
                answers.push_back(tav::Signed(CallService(tav::ServiceLoadReference, &a->arg(k + 1), &v)));
                // The records outlive the command but their blocks do not, which is why the texts
                // are copied out inside the body and just the plain fields are compared
                // afterwards.
                loaded.push_back(v);
                // Of the kinds loaded here, the two text kinds are the ones that come with a block
                // to check and free.
                if (v.type == 'C' || v.type == 'V') {
                    EXPECT_EQ(TagOf(v.handle), LoadedTag);
                    texts.push_back(BlockText(v.handle, v.length));
                    tav::FreeHandle(v.handle);  // the copy is the library's
                }
            }
        },
        {VariableArg{"c"}, VariableArg{"v"}, VariableArg{"i"}, VariableArg{"n"}, VariableArg{"l"}, VariableArg{"y"},
         VariableArg{"u"}});
    EXPECT_EQ(answers, std::vector<int32_t>(7, 0));
    ASSERT_EQ(loaded.size(), 7u);
    EXPECT_EQ(texts, (std::vector<std::string>{"text", "vt"}));
    EXPECT_EQ(+loaded[0].type, 'C');
    EXPECT_EQ(+loaded[1].type, 'V');
    EXPECT_EQ(+loaded[2].intValue, 12);
    EXPECT_EQ(+loaded[3].realValue, 1.25);
    EXPECT_EQ(+loaded[3].length, 2u);
    EXPECT_EQ(+loaded[4].length, 1u);
    EXPECT_EQ(+loaded[5].currencyValue, -5);
    EXPECT_EQ(+loaded[6].type, NoValueLetter);
    EXPECT_TRUE(rt.lastHandleReport().clean());
}

// The body loads a copy and does not free it. The host must name the block in its report and free
// it, or the next command would start with a slot already taken.
TEST_F(HostRuntime, ALoadedCopyThatIsNotFreedIsFoundAndFreed) {
    rt.variables().assign("c", Value::Text("12345"));
    probe(
        [](tav::ArgBlock* a) {
            tav::HostValue v = tav::ZeroValue();
            CallService(tav::ServiceLoadReference, &a->arg(1), &v);
        },
        {VariableArg{"c"}});
    const HandleReport& report = rt.lastHandleReport();
    ASSERT_EQ(report.left.size(), 1u);
    EXPECT_EQ(report.left[0].tag, LoadedTag);
    EXPECT_EQ(report.left[0].size, 5u);
    // A variable passed by reference takes no block, so the loaded copy gets slot 1, the lowest a
    // handle can have. The 5 bytes are those of "12345", without the header.
    EXPECT_EQ(report.lines(), std::vector<std::string>{"PROBE: slot 1 left behind (tag 2, 5 bytes)"});
    EXPECT_EQ(rt.takeHandleProblems().size(), 1u);
    probe([](tav::ArgBlock*) {});
    EXPECT_TRUE(rt.lastHandleReport().clean());  // later commands start clean
}

TEST_F(HostRuntime, FindsAnOwnBlockLeftBehindAndALockedArgument) {
    CallResult r = probe(
        [](tav::ArgBlock* a) {
            // The handle is dropped on purpose, which makes this the 7-byte block expected in
            // `left`.
            tav::AllocHandle(7);
            tav::TerminatedText name(a->arg(1).value);  // grows the argument by a byte: allowed
            tav::LockHandle(a->arg(2).value.handle);    // never unlocked: not allowed
        },
        {Value::Text("abc"), Value::Text("de")});
    EXPECT_EQ(r.error, 0);
    const HandleReport& report = rt.lastHandleReport();
    ASSERT_EQ(report.locked.size(), 1u);
    // Arguments are counted from 1 in the report, so 2 is "de". The first argument, which was
    // grown and released again, must not be listed.
    EXPECT_EQ(report.locked[0].argument, 2u);
    EXPECT_EQ(report.locked[0].lockCount, 1u);
    ASSERT_EQ(report.left.size(), 1u);
    EXPECT_EQ(report.left[0].tag, 16);
    EXPECT_EQ(report.left[0].size, 7u);
    // After the report the host also clears up: the hint is back at the first slot, and the slot
    // of the forgotten block is empty.
    EXPECT_EQ(rt.handleTable().hint, 1);
    EXPECT_EQ(static_cast<uint32_t>(rt.handleTable().block(report.left[0].slot)), 0u);
}

TEST_F(HostRuntime, StoresCopiesIntoVariablesAndRefusesFields) {
    ASSERT_EQ(rt.workAreas().openText(1, "f\nkeep\n", "t"), "");
    std::vector<int32_t> answers;
    probe(
        [&](tav::ArgBlock* a) {
            tav::OwnedHandle block;
            // `block` frees this text when the body ends, while the variable is read after the
            // command. The store must therefore have made a copy.
            tav::HostValue text = OwnText(block, "ok");
            tav::HostValue number = tav::IntegerValue(77);
            answers.push_back(tav::Signed(CallService(tav::ServiceStoreReference, &a->arg(1), &text)));
            answers.push_back(tav::Signed(CallService(tav::ServiceStoreReference, &a->arg(2), &number)));
            answers.push_back(tav::Signed(CallService(tav::ServiceStoreReference, &a->arg(3), &text)));
        },
        {VariableArg{"s"}, VariableArg{"i"}, FieldArg{"t", "f"}});
    // The two variables accept the store. The field is refused with a negative host error, and its
    // contents are still "keep" below.
    EXPECT_EQ(answers, (std::vector<int32_t>{0, 0, -1004}));
    EXPECT_EQ(FormatValue(*rt.variables().value("s")), "\"ok\"");
    EXPECT_EQ(FormatValue(*rt.variables().value("i")), "77");
    EXPECT_EQ(FormatValue(rt.fieldValue("t", "f")), "\"keep\"");
    EXPECT_TRUE(rt.lastHandleReport().clean());
}

// Four faults are set at once, and the same four services are then called in two rounds. The first
// round must meet the faults and the second the true answers.
TEST_F(HostRuntime, ForcedAnswersApplyToTheNextCallOnly) {
    ASSERT_EQ(rt.workAreas().openText(1, "f\nabcdef\n", "t"), "");
    rt.variables().assign("x", Value::Integer(1));
    rt.faults().load = -5;
    rt.faults().store = -7;
    rt.faults().fieldOffset = -11;
    rt.faults().shortRead = true;
    std::vector<int32_t> answers;
    probe(
        [&](tav::ArgBlock* a) {
            tav::HostValue v = tav::ZeroValue();
            tav::HostValue i = tav::IntegerValue(2);
            char buffer[8];
            uint32_t channel = CallService(tav::ServiceGetAreaChannel, 1);
            for (int twice = 0; twice < 2; ++twice) {
                answers.push_back(tav::Signed(CallService(tav::ServiceLoadReference, &a->arg(1), &v)));
                answers.push_back(tav::Signed(CallService(tav::ServiceStoreReference, &a->arg(1), &i)));
                answers.push_back(tav::Signed(CallService(tav::ServiceGetFieldOffset, &a->arg(2))));
                // Going back to the start before each read lets both rounds ask for the same 6
                // bytes, so the difference between 5 and 6 comes from the short read alone.
                CallService(tav::ServiceSeekChannel, channel, 0, 0);
                answers.push_back(tav::Signed(CallService(tav::ServiceReadChannel, channel, buffer, 6, 1)));
            }
        },
        {VariableArg{"x"}, FieldArg{"t", "f"}});
    // Four answers per round: -5, -7, -11 and a read one byte short, then success three times and
    // the full 6 bytes. The third 0 is a real offset, as the table's single field starts its
    // record.
    EXPECT_EQ(answers, (std::vector<int32_t>{-5, -7, -11, 5, 0, 0, 0, 6}));
}

TEST_F(HostRuntime, FieldsReadThroughTheChannelAtTheirOffsets) {
    ASSERT_EQ(rt.workAreas().openText(2, "id,name\n1,Anna\n22,\n333,Bo\n", "p"), "");
    // Reads a field as a command would: the area gives the channel, the reference gives offset and
    // length, then seek and read. The record read is the one the work area stands on, so the
    // caller must have moved there first.
    auto readField = [](tav::ArgBlock* a) {
        tav::HostRef* ref = &a->arg(1).ref;
        int16_t where = ref->where;
        uint32_t channel = CallService(tav::ServiceGetAreaChannel, where);
        int32_t offset = tav::Signed(CallService(tav::ServiceGetFieldOffset, ref));
        int32_t length = tav::Signed(CallService(tav::ServiceGetFieldLength, ref));
        // A negative offset is a host error with its sign turned, so it is negated again before
        // raising. This must come before the seek, which would otherwise be given the error as a
        // position.
        if (offset < 0) tav::RaiseError(-offset);
        std::string text;
        // An empty field, such as the name in record 2, skips the block and the read and returns
        // an empty text.
        if (length > 0) {
            CallService(tav::ServiceSeekChannel, channel, offset, 0);
            tav::OwnedHandle copy(tav::AllocHandle(static_cast<uint32_t>(length)));
            // Declared after `copy`, so it is destroyed first: the block is unlocked before it is
            // freed.
            tav::LockedHandle data(copy.get());
            uint32_t got = CallService(tav::ServiceReadChannel, channel, data.data(), length, 1);
            // The text takes the count that was read and not the length asked for, so a short read
            // cannot add bytes that were not filled.
            text.assign(data.chars(), got);
        }
        tav::ReturnString(text.c_str());
    };
    struct Case {
        uint32_t record;
        const char* field;
        const char* contents;
    } cases[] = {{1, "name", "Anna"}, {1, "ID", "1"}, {2, "name", ""}, {3, "id", "333"}, {3, "name", "Bo"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(rt.workAreas().go(2, c.record));
        CallResult r = probe(readField, {FieldArg{"p", c.field}});
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.text, c.contents) << c.record << "." << c.field;
    }
    // A table that is gone answers a host error in place of an offset.
    probe(
        [](tav::ArgBlock* a) {
            // The change is made to a copy of the reference, which leaves the command's own
            // argument pointing at the open table. No table is open in area 9.
            tav::HostRef ref = a->arg(1).ref;
            ref.where = 9;
            EXPECT_EQ(tav::Signed(CallService(tav::ServiceGetFieldOffset, &ref)), -1002);
            EXPECT_EQ(CallService(tav::ServiceGetFieldLength, &ref), 0u);
            EXPECT_EQ(CallService(tav::ServiceGetAreaChannel, 9), 0u);
        },
        {FieldArg{"p", "id"}});
}

TEST_F(HostRuntime, AFullTableRefusesBlocksForOneCommandOnly) {
    rt.faults().tableFull = true;
    // Starts at a value other than 0, so that finding 0 afterwards proves the allocation ran and
    // was refused.
    tav::MemHandle during = 1;
    CallResult r = probe([&](tav::ArgBlock* a) { during = tav::AllocHandle(1); }, {Value::Text("arg")});
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(rt.lastHandleReport().clean());
    tav::HandleTable& t = rt.handleTable();
    // The slots must all be empty again after the command, or the table would stay full. Counting
    // starts at 1 because handle 0 means no block.
    for (uint32_t i = 1; i < t.capacity; ++i) EXPECT_EQ(static_cast<uint32_t>(t.block(i)), 0u) << i;
    EXPECT_EQ(+t.hint, 1);
    probe([&](tav::ArgBlock*) {
        during = tav::AllocHandle(1);
        tav::FreeHandle(during);
    });
    EXPECT_NE(during, 0u);
}

TEST_F(HostRuntime, AnswersWindowFactsAndActions) {
    WindowList& w = rt.windows();
    // The edges are given as top, left, bottom, right: the checks below read 100, 50, 300 and 450
    // back in that order.
    uint32_t editor = w.create("Editor", Edges{100, 50, 300, 450}, Colour{});
    uint32_t command = w.create("Command", Edges{320, 50, 420, 450}, Colour{});
    w.setCursor(editor, 4, 12);
    w.moveMouse(33, 44);
    std::string longTitle(300, 'x');
    uint32_t wide = w.create(longTitle, Edges{}, Colour{});
    // A new window becomes the current one. Closing it again makes "Command" current, as the body
    // expects.
    w.act(wide, tav::ActionClose);

    probe([&](tav::ArgBlock*) {
        EXPECT_EQ(CallService(tav::ServiceLookupWindow, 0, 1), WindowList::MainWindow);
        EXPECT_EQ(CallService(tav::ServiceLookupWindow, "Editor", 0), editor);
        // Window titles are matched by exact case, unlike the names of commands, variables and
        // fields.
        EXPECT_EQ(CallService(tav::ServiceLookupWindow, "editor", 0), 0u);
        EXPECT_EQ(CallService(tav::ServiceGetCurrentWindow, 0), command);
        EXPECT_EQ(tav::Signed(CallService(tav::ServiceGetWindowEdge, editor, tav::EdgeTop, 0)), 100);
        EXPECT_EQ(tav::Signed(CallService(tav::ServiceGetWindowEdge, editor, tav::EdgeBottom, 0)), 300);
        EXPECT_EQ(tav::Signed(CallService(tav::ServiceGetWindowEdge, editor, tav::EdgeLeft, 0)), 50);
        EXPECT_EQ(tav::Signed(CallService(tav::ServiceGetWindowEdge, editor, tav::EdgeRight, 0)), 450);
        char title[tav::TitleBufferSize] = {};
        CallService(tav::ServiceGetWindowTitle, editor, title, 3);
        EXPECT_STREQ(title, "Editor");
        // Filled with -1 so that a service that writes nothing cannot pass for one that answered.
        int32_t pair[2] = {-1, -1};
        CallService(tav::ServiceGetWindowCursor, pair, editor, 0);
        EXPECT_EQ(pair[0], 12);  // column first
        EXPECT_EQ(pair[1], 4);
        CallService(tav::ServiceGetMousePosition, pair, 0);
        EXPECT_EQ(pair[0], 33);
        EXPECT_EQ(pair[1], 44);
        EXPECT_NE(CallService(tav::ServiceGetSystemWindow, editor), 0u);
        EXPECT_EQ(CallService(tav::ServiceGetSystemWindow, 99), 0u);
    });

    // A long title is cut to what the buffer holds, terminator included.
    uint32_t longOne = w.create(longTitle, Edges{}, Colour{});
    probe([&](tav::ArgBlock*) {
        // The array has 8 bytes more than the service may use, all set to '#'. The 300 letters are
        // cut to 255 plus the terminator at index 255, so index 256 must still hold its '#'.
        char title[tav::TitleBufferSize + 8];
        std::memset(title, '#', sizeof title);
        CallService(tav::ServiceGetWindowTitle, longOne, title, 3);
        EXPECT_EQ(std::strlen(title), 255u);
        EXPECT_EQ(title[256], '#');
    });
}

TEST_F(HostRuntime, WindowActionsKeepZOrderAndTheCurrentWindow) {
    WindowList& w = rt.windows();
    uint32_t a = w.create("A", Edges{}, Colour{});
    uint32_t b = w.create("B", Edges{}, Colour{});
    using Z = std::vector<uint32_t>;
    // The front window comes first and a new window goes to the front. The 1 is the main window,
    // there from the start.
    EXPECT_EQ(w.zOrder(), (Z{b, a, 1}));

    w.act(a, tav::ActionSelect);
    EXPECT_EQ(w.current(), a);
    EXPECT_EQ(w.zOrder(), (Z{a, b, 1}));

    w.act(a, tav::ActionSendBehind);  // the next window becomes current
    // Sending behind puts the window after the main window too, at the very back, not just one
    // place down.
    EXPECT_EQ(w.zOrder(), (Z{b, 1, a}));
    EXPECT_EQ(w.current(), b);

    w.act(b, tav::ActionHide);
    // Hiding the current window passes the role to the next one in order, the main window. Showing
    // it again restores visibility but does not make it current.
    EXPECT_EQ(w.current(), 1u);
    EXPECT_FALSE(w.find(b)->visible);
    w.act(b, tav::ActionShow);
    EXPECT_TRUE(w.find(b)->visible);
    EXPECT_EQ(w.current(), 1u);

    w.act(1, tav::ActionSelect);
    w.act(1, tav::ActionClose);  // the main window stays
    EXPECT_NE(w.find(1), nullptr);
    // Selecting first brings b to the front and makes it current, so closing it also tests that
    // the main window takes over.
    w.act(b, tav::ActionSelect);
    w.act(b, tav::ActionClose);
    EXPECT_EQ(w.find(b), nullptr);
    EXPECT_EQ(w.zOrder(), (Z{1, a}));
    EXPECT_EQ(w.current(), 1u);
    w.act(99, tav::ActionSelect);  // no such window: nothing happens
    EXPECT_EQ(w.current(), 1u);
}

TEST_F(HostRuntime, NamesAreVariablesOrFieldsOfOpenTables) {
    ASSERT_EQ(rt.workAreas().openText(3, "city\nBern\n", "t"), "");
    rt.variables().assign("total", Value::Integer(1));
    probe([](tav::ArgBlock*) {
        int32_t var = tav::Signed(CallService(tav::ServiceFindName, "Total"));
        int32_t field = tav::Signed(CallService(tav::ServiceFindName, "CITY"));
        // Zero is a valid index; a name that is not found is told by a negative answer.
        EXPECT_GE(var, 0);
        EXPECT_GE(field, 0);
        EXPECT_LT(tav::Signed(CallService(tav::ServiceFindName, "nothing")), 0);
        // Four bytes longer than a resolved reference and filled with 0xEE, so that a write past
        // the end shows in the byte after it.
        uint8_t area[tav::ResolvedRefSize + 4];
        std::memset(area, 0xEE, sizeof area);
        struct Case {
            int32_t index, where;
            uint32_t exists;
        } cases[] = {{var, 0, 1},   {var, -1, 1},   {var, 3, 0},     {field, 3, 1}, {field, 0, 0},
                     {field, 2, 0}, {field, -2, 0}, {var, 32767, 0}, {99, 0, 0}};
        // A variable resolves with `where` 0 or -1, and a field with the area of its table, 3.
        // Other pairs, and the unknown index 99, must answer 0.
        for (const Case& c : cases)
            EXPECT_EQ(CallService(tav::ServiceResolveName, c.index, c.where, area), c.exists)
                << c.index << " " << c.where;
        EXPECT_EQ(area[16], 0xEE);  // at most 16 bytes written
        // The last five cases all fail, yet the area must still read as the reference written by
        // the successful case before them.
        EXPECT_EQ(ReadRef(WordOf(area)).type, 'R');
    });
}

TEST_F(HostRuntime, TracesEveryServiceWithItsArguments) {
    rt.variables().assign("x", Value::Text("ab"));
    probe(
        [](tav::ArgBlock* a) {
            tav::HostValue v = tav::ZeroValue();
            CallService(tav::ServiceLoadReference, &a->arg(1), &v);
            tav::FreeHandle(v.handle);
            CallService(tav::ServiceLookupWindow, "tavhost", 0);
            tav::ReturnInteger(3);
            tav::RaiseError(5);
        },
        {VariableArg{"x"}});
    std::vector<std::string> lines;
    for (const TraceEntry& e : rt.trace()) lines.push_back(e.describe());
    // The returned integer appears as a ReturnValue call. Freeing the loaded block leaves no line,
    // since it is not a service call, and the raised error has "raised" in place of an answer
    // because it does not return.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"30 LoadReference(var X, &) -> 0", "113 LookupWindow(\"tavhost\", 0) -> 1",
                                        "11 ReturnValue(I 3)", "83 RaiseError(5) -> raised"}));
    rt.clearTrace();
    EXPECT_TRUE(rt.trace().empty());
}
