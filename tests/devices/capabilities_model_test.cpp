// The model name monitor discovery takes from capabilities strings as real monitors send them.
#include <gtest/gtest.h>

#include <string>

#include "devices/capabilities_model.h"
#include "platform/posix/glibc_locale.h"

namespace dimwell {
namespace {

// Each row pairs one shape of string with the name expected from it. A properly closed model group
// gives its whole content without outer blanks. Otherwise the name has to be cut out of damaged
// text, and if nothing is left the result is empty, not an error.
TEST(ReadModelNameTest, ReadsTheFormsRealMonitorsSend) {
  struct Case {
    const char* label;
    // A std::string rather than a character pointer, because some rows contain NUL. Those rows
    // pass their length explicitly, 29 and 47 bytes, since construction from a plain literal would
    // stop at the first NUL.
    std::string capabilities;
    std::string name;
  };
  // A name with no closing parenthesis ends at the first blank or at the next group name,
  // whichever comes first. So "model(ABC 24" gives ABC, and "modelAB123Ccmds(" is cut before cmds,
  // leaving AB123C. A name without the word model, standing between two groups, keeps its inner
  // blanks: "QX27 Procmds(" gives QX27 Pro. Group names match in upper case too. A model group
  // nested in the value of vcp does not count, and "(mo)(del(" must not be joined into model.
  const Case cases[] = {
      // What the strict reading reads stays as it reads it, without the blanks around it.
      {"well formed",
       "(prot(monitor)type(LCD)model(ABC 24)cmds(01 02)vcp(10 12 14(05 08) 16)mccs_ver(2.1))",
       "ABC 24"},
      {"blanks inside the group", "(prot(monitor)type(lcd)model( U2415 )cmds(01 02 03))", "U2415"},
      {"no enclosing parentheses",
       "prot(monitor)type(LCD)model(VG248)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 06 "
       "08 0B) 16 18 1A 60(01 03 11 0F))mswhql(1)mccs_ver(2.2)",
       "VG248"},
      {"blank before the group name",
       "(prot(monitor)type(LCD) model(DELL P2419H)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 "
       "12))",
       "DELL P2419H"},
      {"blanks on both sides of every group name",
       "( prot (monitor) type (lcd) model (S24F350) cmds (01 02 03 0C E3 F3) mccs_ver (2.1) )",
       "S24F350"},
      {"model group never closed",
       "(prot(monitor)type(lcd)model(W2442PA cmds(01 02 03 0C E3 F3)vcp(02 04 05 08 10 12 14(05 "
       "08 0B) 16 18 1A)mccs_ver(2.1)",
       "W2442PA"},
      {"model group never closed, the name glued to the next group",
       "(prot(monitor)type(lcd)model(E2270SWNcmds(01 02 03 0C E3 F3)vcp(02 04 05 08 10 12)",
       "E2270SWN"},
      {"model group never closed, up to the first blank run", "(prot(monitor)type(lcd)model(ABC 24",
       "ABC"},
      {"model without parentheses",
       "(prot(monitor)type(lcd)model S2721DGF cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12))",
       "S2721DGF"},
      {"model without parentheses, glued to the next group",
       "(prot(monitor) type(lcd) model VX2458cmds(01 02 03 07 0C E3 F3)mccs_ver(2.2))", "VX2458"},
      {"name glued in front of cmds",
       "(prot(monitor)type(lcd)27UD58cmds(01 02 03 0C E3 F3)vcp(02 04 05 08 10 12 14(05 08 0B ) "
       "16 18 1A 52 60( 11 12 0F) AC AE B2 B6 C0 C6 C8 C9 D6(01 04) DF 62 8D F4 F5(00 01 02))"
       "mccs_ver(2.1)mswhql(1))",
       "27UD58"},
      {"name glued in front of vcp", "(prot(monitor)type(LCD)XL2411Pvcp(02 04 05 08 10 12))",
       "XL2411P"},
      {"name glued in front of an upper-case group name",
       "(prot(monitor)type(LCD)G2460CMDS(01 02 03))", "G2460"},
      {"NUL inside the group counts as a blank", std::string("(prot(monitor)model(\0AB 24\0))", 29),
       "AB 24"},
      {"NUL after a model without parentheses",
       std::string("(prot(monitor)type(lcd)model\0U2415\0cmds(01 02))", 47), "U2415"},
      {"doubled enclosing parentheses", "((prot(monitor)type(lcd)model(XY27)cmds(01)))", "XY27"},
      {"doubled enclosing parentheses with blanks, name glued in front of cmds",
       "( ( prot(monitor)type(lcd)VZ249cmds(01 02)) )", "VZ249"},
      {"model glued to its name without parentheses, the name glued to the next group",
       "(prot(monitor)type(lcd)modelAB123Ccmds(01 02)vcp(10 12))", "AB123C"},
      {"upper-case MODEL glued to its name", "(prot(monitor)type(lcd)MODELXY9vcp(10 12))", "XY9"},
      {"a name of several words glued in front of cmds",
       "(prot(monitor)type(lcd)QX27 Procmds(01 02 03)vcp(10 12))", "QX27 Pro"},
      {"a name of several words glued in front of vcp, blanks around it",
       "(prot(monitor)type(lcd) Ultra Wide 34 vcp(10 12))", "Ultra Wide 34"},
      // Nothing that names a model.
      {"doubled enclosing parentheses, no model", "((prot(monitor)type(lcd)cmds(01)))", ""},
      {"model glued to a group name alone", "(prot(monitor)type(lcd)modelcmds(01 02))", ""},
      {"no model", "(prot(monitor)type(LCD)cmds(01 02)vcp(10 12)mccs_ver(2.1))", ""},
      {"empty model group", "(prot(monitor)type(LCD)model()cmds(01 02))", ""},
      {"blank model group", "(prot(monitor)type(LCD)model(   )cmds(01 02))", ""},
      {"a bare group name", "(prot(monitor)type(LCD)cmds(01 02)vcp(10 12))", ""},
      {"a model inside another group's value", "(prot(monitor)vcp(model(ABC))cmds(01))", ""},
      {"a group closed at depth 0 ends its name", "(mo)(del(ABC 24 1234))", ""},
      {"empty", "", ""},
  };
  // One locale is enough for the whole table, as the calls take it as an argument and no row
  // changes it.
  const posix::GlibcLocale locale;
  for (const Case& c : cases) {
    // EXPECT lets the remaining rows run after a failure, and the label tells which form of string
    // broke.
    EXPECT_EQ(ReadModelName(c.capabilities, locale), c.name) << c.label;
  }
}

}  // namespace
}  // namespace dimwell
