// Bad netlists: each gives one message "FILE:LINE: problem" on stderr, exit status 1, and no
// result file. The texts of the table follow a title line: their line 1 is the file's line 2.
#include "tests/netlist/run_fixture.h"

namespace {

// One row of the table: a label naming the test, the netlist body, the line the message must name,
// and a piece of text the message must contain.
struct BadNetlist {
  // The label is what test::LabelName turns into the instantiated test's name and what PrintTo
  // shows, so a failure is reported under it.
  const char* label;
  // Only the body of the deck; the test writes "* bad netlist\n" before it. A first body line
  // starting with "+", as in "continuation with nothing before", is itself the error.
  const char* text;
  // Counted within text, and the test adds 1. It can be where a construct opens rather than where
  // the trouble shows: "unterminated continuation" gives 1, the line of PULSE's '(', and "missing
  // .ends" gives 4, the .subckt line. "control line given twice" gives 5, the second .temp, whose
  // message points back to the first.
  int line;
  // It is searched for anywhere in stderr, so a short piece such as "R1:" or "V1: " fixes only
  // which element the message blames, and texts that stop at "(first at " leave the rest of the
  // message open.
  const char* problem;  // a part of the message after "FILE:LINE: "
  // Googletest finds this overload by argument-dependent lookup when it prints a parameter, so a
  // failing case is shown by its label rather than as the struct's raw bytes.
  friend void PrintTo(const BadNetlist& bad, std::ostream* out) { *out << bad.label; }
};

// Worked numbers behind some rows: "ac of too many frequencies" asks 1000000 points per decade
// over the 12 decades from 1 to 1e12 Hz, 12 * 1000000 + 1 = 12000001; "dc of too many points"
// steps 0 to 1 by 1e-12, 1e12 + 1 points; "tran step below the smallest" compares 1e-30 with 1 s /
// 1e12 = 1e-12 s; "plan beyond a million runs" multiplies 3 corners, 4 temperatures and 100000
// draws to 1200000.
const BadNetlist bad_netlists[] = {
    {"unknown deliverable", "V1 a 0 1\nX1 a 0 LEVEL_0-ZEB_NOTHING\n.op\n", 2,
     "X1: unknown deliverable 'LEVEL_0-ZEB_NOTHING'"},
    {"unknown generic", "V1 a 0 1\nX1 a 0 LEVEL_0-ZEB_RES_2P RR=1k\n.op\n", 2,
     "X1: LEVEL_0-ZEB_RES_2P has no generic 'RR' (did you mean 'R'?)"},
    {"unknown generic, none close", "V1 a 0 1\nX1 a 0 LEVEL_0-ZEB_RES_2P RESISTANCE=1k\n.op\n", 2,
     "X1: LEVEL_0-ZEB_RES_2P has no generic 'RESISTANCE' (it has R)"},
    {"wrong port count", "V1 a 0 1\nX1 a LEVEL_0-ZEB_RES_2P R=1k\n.op\n", 2,
     "X1: LEVEL_0-ZEB_RES_2P has 2 ports (p n), 1 connected"},
    {"undefined node", "V1 a 0 1\nR1 a 0 1k\n.op\n.save v(a) v(b)\n", 4,
     ".save: undefined node 'b'"},
    {"malformed number", "V1 a 0 1\nR1 a 0 1k5\n.op\n", 2, "malformed number for the value of R1"},
    {"malformed generic value", "V1 a 0 1\nX1 a 0 LEVEL_0-ZEB_RES_2P R=k\n.op\n", 2,
     "malformed number for X1 R: 'k' is not a number"},
    {"mil suffix", "V1 a 0 1\nR1 a 0 10mil\n.op\n", 2, "the suffix 'mil' is not supported"},
    {"unterminated continuation", "V1 a 0 PULSE(0 1 1n\n1n 1n 1u 2u)\nR1 a 0 1k\n.tran 1n 1u\n", 1,
     "'(' is not closed by ')'"},
    {"continuation with nothing before", "+ 1k\nV1 a 0 1\n.op\n", 1,
     "continuation line '+' with no line before it"},
    {"missing analysis", "V1 a 0 1\nR1 a 0 1k\n* no analysis\n", 2,
     "no analysis: add .op, .dc, .tran or .ac"},
    {"missing plug-in directory", ".plugins no/such/dir\nV1 a 0 1\nR1 a 0 1k\n.op\n", 1,
     "plug-in directory 'no/such/dir' does not exist"},
    {"plug-in directory without the plug-in", ".plugins .\nV1 a 0 1\nR1 a 0 1k\n.op\n", 3, "R1:"},
    {"corner table with one value",
     "V1 a 0 1\nX1 a 0 b LEVEL_0-ZEB_NMOS20HS_W5UL1P8U GFS_TABLE=1m\n.op\n", 2,
     "X1 GFS_TABLE is a corner table: give three values, [a b c]"},
    {"integer generic not whole", "V1 a 0 1\nX1 a 0 b LEVEL_0-ZEB_NMOS20HS_W5UL1P8U M=1.5\n.op\n",
     2, "X1 M must be a whole number"},
    {"name given twice", "V1 a 0 1\nR1 a 0 1k\nR1 a 0 2k\n.op\n", 3, "'R1' is defined twice"},
    {"unknown control line", "V1 a 0 1\nR1 a 0 1k\n.probe v(a)\n.op\n", 3,
     "unknown control line '.probe'"},
    {"unknown element", "V1 a 0 1\nQ1 a 0 0 npn\n.op\n", 2, "'Q1' is no element"},
    {"sweep of an undefined source", "V1 a 0 1\nR1 a 0 1k\n.dc V2 0 1 0.1\n", 3,
     ".dc: undefined source 'V2'"},
    {"CCCS of an undefined source", "V1 a 0 1\nR1 a 0 1k\nF1 b 0 V9 2\nR2 b 0 1k\n.op\n", 3,
     "F1: 'V9' is no source; F and H are controlled by the current of a voltage source"},
    {"CCVS of a current source", "I1 a 0 1m\nR1 a 0 1k\nH1 b 0 I1 2\nR2 b 0 1k\n.op\n", 3,
     "H1: 'I1' is a current source; F and H are controlled by the current of a voltage source"},
    {"nonlinear controlled source", "V1 a 0 1\nE1 b 0 poly(1) a 0 0 1\nR1 b 0 1k\n.op\n", 2,
     "E1: only the linear form 'E1 p n cp cn gain' is supported, not poly"},
    {"controlled source without gain", "V1 a 0 1\nG1 b 0 a 0\nR1 b 0 1k\n.op\n", 2,
     "missing the gain of G1"},
    {"controlled source with a field left over", "V1 a 0 1\nE1 b 0 a 0 2 3\nR1 b 0 1k\n.op\n", 2,
     "unexpected '3' after the gain of E1 (the form is 'E1 p n cp cn gain')"},
    {"inductance not positive", "V1 a 0 1\nL1 a b 0\nR1 b 0 1k\n.op\n", 2,
     "L1: the inductance must be positive"},
    {"inductor on one node", "V1 a 0 1\nR1 a 0 1k\nL1 a a 1m\n.op\n", 3,
     "L1 has both ends on node 'a'"},
    {"inductor with an unknown field", "V1 a 0 1\nL1 a b 1m 5\nR1 b 0 1k\n.op\n", 2,
     "L1: unexpected '5' (an inductor takes a value and IC=current)"},
    {"nested sweep of one source twice", "V1 a 0 1\nR1 a 0 1k\n.dc V1 0 1 0.5 v1 0 2 1\n", 3,
     ".dc: v1 is swept twice; a nested sweep takes two sources"},
    {"nested sweep of an undefined source", "V1 a 0 1\nR1 a 0 1k\n.dc V1 0 1 0.5 V9 0 2 1\n", 3,
     ".dc: undefined source 'V9'"},
    {"nested sweep without its step", "V1 a 0 1\nV2 b 0 1\nR1 a b 1k\n.dc V1 0 1 0.5 V2 0 2\n", 4,
     "missing .dc step of V2"},
    {"ac octave count zero", "V1 a 0 AC 1\nR1 a 0 1k\n.ac oct 0 1 1k\n", 3,
     ".ac oct: the points per octave must be 1 to 1000000, 0 given"},
    {"ac octave count not whole", "V1 a 0 AC 1\nR1 a 0 1k\n.ac oct 2.5 1 1k\n", 3,
     ".ac points must be a whole number"},
    {"current of a current source", "I1 a 0 1m\nR1 a 0 1k\n.save i(I1)\n.op\n", 3,
     ".save: i(I1): I1 is a current source, whose current is its value"},
    {"current of an unknown element", "V1 a 0 1\nR1 a 0 1k\n.save i(Q9)\n.op\n", 3,
     ".save: i(Q9): no voltage source, inductor, controlled source or instance of that name"},
    {"current of an unknown port", "V1 a 0 1\nR1 a 0 1k\n.save i(R1.q)\n.op\n", 3,
     ".save: i(R1.q): LEVEL_0-ZEB_RES_2P has no port 'q' (it has p n)"},
    {"current of a logic cell",
     "XI a y LEVEL_0-ZEB_DL_INVX2\n.stim a const 1\n.save i(XI)\n"
     ".tran 1n 10n\n",
     3, ".save: i(XI): XI is a logic cell, which has no currents"},
    {"voltage between an undefined node", "V1 a 0 1\nR1 a 0 1k\n.save v(a,b)\n.op\n", 3,
     ".save: undefined node 'b'"},
    {"unknown output form", "V1 a 0 1\nR1 a 0 1k\n.save vx(a)\n.op\n", 3,
     ".save: 'vx' is none of v(node), v(node,node), i(element)"},
    {"bad logic value", "XI a y LEVEL_0-ZEB_DL_INVX2\n.stim a const 2\n.tran 1n 10n\n", 2,
     "'2' is not a std_ulogic value"},
    {"stimulus on an unused signal", "XI a y LEVEL_0-ZEB_DL_INVX2\n.stim b const 1\n.tran 1n 10n\n",
     2, "undefined signal 'b'"},
    {"logic cell on an analog node", "V1 a 0 1\nR1 a 0 1k\nXI a y LEVEL_0-ZEB_DL_INVX2\n.op\n", 3,
     "'a' is an analog node"},
    {"above signal of no MOS base unit", "XI X9.above0 y LEVEL_0-ZEB_DL_INVX2\n.tran 1n 10n\n", 1,
     "undefined signal 'X9.above0'"},
    {"structural unit", "V1 a 0 1\nX1 a b LEVEL_0-ZEB_PAD_DIN\n.op\n", 2,
     "X1: LEVEL_0-ZEB_PAD_DIN is a structural unit"},
    {"source without value", "V1 a 0\nR1 a 0 1k\n.op\n", 1, "V1 has no value"},
    {"pwl times backwards", "V1 a 0 PWL(1u 0 0.5u 1)\nR1 a 0 1k\n.tran 1n 2u\n", 1, "V1: "},
    {"tran without stop", "V1 a 0 1\nR1 a 0 1k\n.tran 1n\n", 3, "missing .tran stop time"},
    {"option unknown", "V1 a 0 1\nR1 a 0 1k\n.options cshunt=1e-12\n.op\n", 3,
     "unknown option 'cshunt'"},
    {"option pivtol", "V1 a 0 1\nR1 a 0 1k\n.options pivtol=1e-13\n.op\n", 3,
     "option pivtol does not apply: the matrix solver pivots by relative magnitude (pivrel)"},
    {"iteration limit not whole", "V1 a 0 1\nR1 a 0 1k\n.options itl1=2.5\n.op\n", 3,
     "option itl1 must be a whole number up to 1000000"},
    {"delta limit not whole", "V1 a 0 1\nR1 a 0 1k\n.options deltalimit=1e10\n.op\n", 3,
     "option deltalimit must be a whole number up to 1000000000"},
    {"pivrel above 1", "V1 a 0 1\nR1 a 0 1k\n.options pivrel=2\n.op\n", 3,
     "option pivrel must be at most 1"},
    {"method unknown", "V1 a 0 1\nR1 a 0 1k\n.options method=euler\n.op\n", 3,
     "unknown method 'euler' (trap, gear)"},
    {"unterminated string", ".include \"other.net\nV1 a 0 1\n.op\n", 1, "unterminated string"},
    {"missing include", ".include \"missing.net\"\nV1 a 0 1\n.op\n", 1,
     "cannot read included file"},
    {"control line given twice", "V1 a 0 1\nR1 a 0 1k\n.temp 27\n.op\n.TEMP 85\n", 5,
     ".temp given twice (first at "},
    {"field left over", "V1 a 0 1\nR1 a 0 1k\n.op now\n", 3, "unexpected 'now' after .op"},
    {"malformed optional field", "V1 a 0 1\nR1 a 0 1k\n.tran 1n 1u 1k2\n", 3,
     "malformed number for .tran start time: "},
    {"tran start after stop", "V1 a 0 1\nR1 a 0 1k\n.tran 1n 1u 2u\n", 3,
     ".tran start time must be at least 0 and below the stop time"},
    {"tran field after uic", "V1 a 0 1\nR1 a 0 1k\n.tran 1n 1u uic 5\n", 3,
     "unexpected '5' after .tran"},
    {"ic undefined node", "V1 a 0 1\nR1 a 0 1k\n.ic V(b)=1\n.op\n", 3, ".ic: undefined node 'b'"},
    {"nodeset of the reference", "V1 a 0 1\nR1 a 0 1k\n.nodeset V(0)=1\n.op\n", 3,
     ".nodeset: the reference node is always at 0 V"},
    {"nodeset names nothing", "V1 a 0 1\nR1 a 0 1k\n.nodeset\n.op\n", 3, ".nodeset names no node"},
    {"ic not a voltage", "V1 a 0 1\nR1 a 0 1k\n.ic I(a)=1\n.op\n", 3,
     ".ic: 'I' is not V(node)=value"},
    {"ic given twice", "V1 a 0 1\nR1 a 0 1k\n.ic V(a)=1 V(a)=2\n.op\n", 3,
     ".ic: V(a) given twice (first at "},
    {"repeated field out of range", "V1 a 0 1\nR1 a 0 1k\n.corner 0 3\n.op\n", 3,
     ".corner must be 0, 1 or 2"},
    {"whole field not whole", "V1 a 0 1\nR1 a 0 1k\n.mc 2 1.5\n.op\n", 3,
     ".mc seed must be a whole number"},
    {"meas unknown analysis", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas noise x WHEN v(a)=1\n", 4,
     ".meas: unknown analysis 'noise' (tran, ac or dc)"},
    {"meas of an analysis not run", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas ac x MAX vdb(a)\n", 4,
     ".meas x: the netlist has no .ac analysis to measure"},
    {"meas undefined node", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x WHEN v(a,b)=1\n", 4,
     ".meas x: undefined node 'b' in v(a,b)"},
    {"meas current of no voltage source",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x MAX i(R1)\n", 4,
     ".meas x: undefined voltage source 'R1' for i(R1)"},
    {"meas unknown measurement", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x MEDIAN v(a)\n", 4,
     ".meas x: unknown measurement 'MEDIAN' (TRIG, WHEN, FIND, DERIV, AVG,"},
    {"meas not a signal", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x MAX d(a)\n", 4,
     ".meas x: 'd' is not a signal (v(node), v(a,b), i(source), or vm, vdb,"},
    {"meas without target",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x TRIG v(a) VAL=0.5 RISE=1\n", 4,
     ".meas x: expected TARG after the trigger"},
    {"meas without value",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x TRIG v(a) RISE=1 TARG v(a) VAL=1\n", 4,
     ".meas x: VAL= missing after v(a)"},
    {"meas rise of zero", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x WHEN v(a)=1 RISE=0\n", 4,
     ".meas x RISE must be 1 or more, or LAST"},
    {"meas rise and fall",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x WHEN v(a)=1 RISE=1 "
     "FALL=1\n",
     4, ".meas x: FALL= given twice (or with another of RISE=, FALL=, CROSS=)"},
    {"meas option that does not apply",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x AVG v(a) VAL=1\n", 4,
     ".meas x: VAL= does not apply here (TD=, FROM=, TO=)"},
    {"meas window backwards",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x AVG v(a) FROM=1m "
     "TO=0.5m\n",
     4, ".meas x: FROM= must be below TO="},
    {"meas find without place", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x FIND v(a)\n", 4,
     ".meas x: expected AT=value or WHEN after v(a)"},
    {"meas name given twice",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x MAX v(a)\n.meas tran X MIN v(a)\n", 5,
     ".meas: 'X' is measured twice (first at "},
    {"meas param of an unknown name",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran top MAX v(a)\n.meas tran x PARAM='tpo*2'\n", 5,
     ".meas x: PARAM uses 'tpo', neither a .param nor a measurement of the analysis before it "
     "(did you mean 'top'?)"},
    {"meas param of a later measurement",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x PARAM='top*2'\n.meas tran top MAX v(a)\n", 4,
     ".meas x: PARAM uses 'top', neither a .param nor a measurement"},
    {"meas param malformed",
     "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran top MAX v(a)\n.meas tran x PARAM='top*'\n", 5,
     "top*"},
    {"meas named like a parameter",
     ".param top=1\nV1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran top MAX v(a)\n", 5,
     ".meas top: a .param has the same name; measure it by another"},
    {"meas field left over", "V1 a 0 1\nR1 a 0 1k\n.tran 1u 1m\n.meas tran x MAX v(a) soon\n", 4,
     "unexpected 'soon' after .meas x"},
    {"name given twice in another case", "V1 a 0 1\nR1 a 0 1k\nr1 a 0 2k\n.op\n", 3,
     "'r1' is defined twice"},
    {"control line misspelt", "V1 a 0 1\nR1 a 0 1k\n.tarn 1n 1u\n", 3,
     "unknown control line '.tarn' (did you mean '.tran'?)"},
    {"sweep of a misspelt source", "V1 a 0 1\nR1 a 0 1k\n.dc V2 0 1 0.1\n", 3,
     ".dc: undefined source 'V2' (did you mean 'V1'?)"},
    {"saved node misspelt", "V1 in 0 1\nR1 in out 1k\nR2 out 0 1k\n.op\n.save v(otu)\n", 5,
     ".save: undefined node 'otu' (did you mean 'out'?)"},
    {"deliverable misspelt", "V1 a 0 1\nX1 a 0 LEVEL_0-ZEB_RES_2 R=1k\n.op\n", 2,
     "X1: unknown deliverable 'LEVEL_0-ZEB_RES_2' (zebsim list shows them), and no subcircuit "
     "of that name (did you mean 'LEVEL_0-ZEB_RES_2P'?)"},
    {"malformed expression", "V1 a 0 {1 +* 2}\nR1 a 0 1k\n.op\n", 1,
     "malformed expression '1 +* 2': unexpected operator \"*\" found at position 3"},
    {"unknown function", "V1 a 0 1\nR1 a 0 {sqr(4)}\n.op\n", 2,
     "malformed expression 'sqr(4)': unknown function 'sqr' (did you mean 'sqrt'?)"},
    {"expression not closed", "V1 a 0 {1 + 2\nR1 a 0 1k\n.op\n", 1,
     "'{' is not closed by '}' on its line"},
    {"undefined parameter", ".param vdd=5\nV1 a 0 {vd/2}\nR1 a 0 1k\n.op\n", 2,
     "undefined parameter 'vd' in 'vd/2' (did you mean 'vdd'?)"},
    {"recursive parameter", "V1 a 0 {a}\nR1 a 0 1k\n.op\n.param a=b+1\n.param b=2*a\n", 4,
     "parameter 'a' is defined through itself (a -> b -> a)"},
    {"parameter defined twice", ".param r=1k\nV1 a 0 1\nR1 a 0 {r}\n.op\n.param R=2k\n", 5,
     "parameter 'R' is defined twice (first at "},
    {"parameter without value", ".param r=\nV1 a 0 1\nR1 a 0 1k\n.op\n", 1,
     ".param: r has no value"},
    {"subcircuit with too many nodes",
     ".subckt load in\nR1 in 0 1k\n.ends\nV1 a 0 1\nX1 a 0 load\n.op\n", 5,
     "X1: subcircuit 'load' has 1 nodes (in), 2 given"},
    {"subcircuit with an unknown parameter",
     ".subckt load in params: r=1k\nR1 in 0 {r}\n.ends\nV1 a 0 1\nX1 a load rr=2k\n.op\n", 5,
     "X1: subcircuit 'load' has no parameter 'rr' (did you mean 'r'?)"},
    {"missing .ends", "V1 a 0 1\nX1 a load\n.op\n.subckt load in\nR1 in 0 1k\n", 4,
     ".subckt load is not closed by .ends"},
    {".ends without .subckt", "V1 a 0 1\nR1 a 0 1k\n.ends\n.op\n", 3, ".ends without a .subckt"},
    {"subcircuit instantiating itself",
     ".subckt a in\nX1 in b\n.ends\n.subckt b in\nX2 in a\n.ends\nV1 n 0 1\nX0 n a\n.op\n", 5,
     "X0.X1.X2: subcircuit 'a' instantiates itself"},
    {"subcircuit named like a deliverable",
     ".subckt level_0-zeb_res_2p p n\nR1 p n 1k\n.ends\nV1 a 0 1\nR1 a 0 1k\n.op\n", 1,
     "subcircuit 'level_0-zeb_res_2p' is named like a deliverable of the library"},
    {"analysis inside a subcircuit", ".subckt load in\nR1 in 0 1k\n.op\n.ends\nV1 a 0 1\n", 3,
     "'.op' inside subcircuit 'load' (opened at "},
    {"library section missing", ".lib \"bad.net\" typical\nV1 a 0 1\n.op\n", 1,
     "has no section 'typical'"},
    {".endl without .lib", "V1 a 0 1\nR1 a 0 1k\n.endl\n.op\n", 3,
     ".endl without a '.lib SECTION' line before it"},
    {"library section not closed", "V1 a 0 1\nR1 a 0 1k\n.op\n.lib fast\n.param r=1\n", 4,
     "section is not closed by .endl"},
    {"step of an undefined parameter", "V1 a 0 1\nR1 a 0 1k\n.step param r list 1k 2k\n.op\n", 3,
     ".step: undefined parameter 'r' (a .param line defines it)"},
    {"step of an empty list", "V1 a 0 1\nR1 a 0 1k\n.step param r list\n.op\n", 3,
     ".step r: the list is empty"},
    {"step of zero", "V1 a 0 1\nR1 a 0 1k\n.step param r 1k 2k 0\n.op\n", 3,
     ".step r: the step is zero"},
    {"step of the wrong sign", "V1 a 0 1\nR1 a 0 1k\n.step param r 1k 2k -100\n.op\n", 3,
     ".step r: the step -100 leads away from the stop"},
    {"step by decades from zero", "V1 a 0 1\nR1 a 0 1k\n.step param r dec 5 0 1k\n.op\n", 3,
     ".step r: dec needs 0 < start <= stop"},
    {"step of no parameter", "V1 a 0 1\nR1 a 0 1k\n.step temp 0 100 10\n.op\n", 3,
     ".step steps a parameter: .step param NAME ... ('temp' is not 'param'"},
    {"plan beyond a million runs",
     "V1 a 0 1\nR1 a 0 1k\n.corner 0 1 2\n.temp 0 50 100 150\n.mc 100000\n.op\n", 5,
     "the plan has more than 1000000 runs (steps x temperatures x corners x Monte Carlo draws); "
     ".options maxruns=N raises the bound"},
    {"plan beyond a lowered bound",
     "V1 a 0 1\nR1 a 0 1k\n.options maxruns=10\n.corner 0 1 2\n.temp 0 50 100 150\n.op\n", 4,
     "the plan has more than 10 runs"},
    {"maxruns not whole", "V1 a 0 1\nR1 a 0 1k\n.options maxruns=2.5\n.op\n", 3,
     "option maxruns must be a whole number up to 10^12"},
    {"limit of an unknown measurement", "V1 a 0 1\nR1 a 0 1k\n.limit vout 0 1\n.op\n", 3,
     ".limit: unknown measurement 'vout' (a .meas line defines it)"},
    {"limit without a bound", "V1 a 0 1\nR1 a 0 1k\n.limit vout - -\n.op\n", 3,
     ".limit vout gives no bound"},
    {"limit upside down", "V1 a 0 1\nR1 a 0 1k\n.limit vout 2 1\n.op\n", 3,
     ".limit vout: min is above max"},
    {"ac of too many frequencies", "V1 a 0 1 AC 1\nR1 a 0 1k\n.ac dec 1000000 1 1e12\n", 3,
     ".ac: 12000001 frequencies, more than 10000000: give fewer points"},
    {"tran step below the smallest", "V1 a 0 1\nR1 a 0 1k\n.tran 1e-30 1\n", 3,
     ".tran: the step 1e-30 s is not above the smallest step of a run to 1 s, 1e-12 s (the stop "
     "time / 1e12): give a larger step"},
    {"resistance of zero", "V1 a 0 1\nR1 a 0 0\n.op\n", 2,
     "R1: R = 0 Ohm cannot be simulated (an infinite conductance)"},
    {"resistance of zero as a generic", "V1 a 0 1\nX1 a 0 LEVEL_0-ZEB_RES_2P R=0\n.op\n", 2,
     "X1: R = 0 Ohm cannot be simulated"},
    {"dc of too many points", "V1 a 0 1\nR1 a 0 1k\n.dc V1 0 1 1e-12\n", 3,
     ".dc: 1000000000001 points from 0 to 1 in steps of 1e-12, more than 10000000: take a "
     "larger step"},
    {"clock shorter than the tick",
     "XI a y LEVEL_0-ZEB_DL_INVX2\n.tick 100n\n.stim a clock 10n\n.tran 1u 10u\n", 3,
     ".stim a: a clock of period 10 ns and high time 5 ns needs at least one tick high and one "
     "low; the tick is 100 ns (.tick)"},
    {"timed values on one tick",
     "XI a y LEVEL_0-ZEB_DL_INVX2\n.tick 100n\n.stim a timed 0 0 10n 1\n.tran 1u 10u\n", 3,
     ".stim a: times 10 ns and the one before fall on the same tick of 100 ns (.tick)"},
    {"above signal as an analog node",
     "VG g 0 1\nXM1 0 d g DEFAULT-ZEB_NMOS_MOD_BASE W=2u L=1u RLIN=1meg KMUL=1.5 SLOPE=2\n"
     "R1 d XM1.above1 1k\n.op\n",
     3, "R1: 'XM1.above1' is an above signal of its MOS base unit"},
};

// The run fixture supplies write, run, outputs and dir; the parameter interface adds one
// BadNetlist per instantiated test.
class NetlistErrorTest : public test::RunTest, public ::testing::WithParamInterface<BadNetlist> {};

// Every row must fail the same way: status 1, a single stderr line that starts with the written
// file's path and shifted line and holds the problem, and no file in the output directory.
TEST_P(NetlistErrorTest, OneMessageNamingFileAndLine) {
  const BadNetlist& bad = GetParam();
  // Each deck is written as bad.net, and the expected prefix below is built from the path that
  // write returns.
  const std::filesystem::path netlist = write("bad.net", std::string("* bad netlist\n") + bad.text);
  const test::RunOutcome outcome = run(netlist);
  // Status 1 is the same as for a netlist file that cannot be read, tested at the end of this
  // file.
  EXPECT_EQ(outcome.status, 1);
  const std::string prefix = netlist.string() + ":" + std::to_string(bad.line + 1) + ": ";
  // rfind(prefix, 0) can only match at position 0, so it is 0 exactly when stderr begins with the
  // prefix and npos otherwise; any text ahead of the path fails.
  EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
  // Unlike the prefix, the problem may stand anywhere in the message, which lets a row check the
  // part that matters and not the suggestion or detail around it.
  EXPECT_NE(outcome.err.find(bad.problem), std::string::npos) << outcome.err;
  // Exactly one newline means exactly one message that ends its line: a second message, a warning
  // before it, or a message without its newline all fail here.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  // A rejected netlist must leave the output directory empty: no result, measurement or summary
  // file is written before the error stops the run.
  EXPECT_EQ(outputs(), std::vector<std::string>{});
}

// One test per table row under the prefix Bad, each named from its label by test::LabelName.
INSTANTIATE_TEST_SUITE_P(Bad, NetlistErrorTest, ::testing::ValuesIn(bad_netlists),
                         test::LabelName());

using IncludeTest = test::RunTest;

// An error in an included file names that file and its line.
TEST_F(IncludeTest, ErrorInAnIncludedFileNamesIt) {
  write("parts.net", "* parts\nR1 a 0 1z2\n");
  const std::filesystem::path netlist =
      write("top.net", "* top\nV1 a 0 1\n.include \"parts.net\"\n.op\n");
  const test::RunOutcome outcome = run(netlist);
  EXPECT_EQ(outcome.status, 1);
  // The full path through dir() is compared, so the message names the included file where it lies
  // and not just by the name written in the .include.
  EXPECT_EQ(outcome.err.rfind((dir() / "parts.net").string() + ":2: ", 0), 0u) << outcome.err;
}

// top.net includes a.net, which includes b.net, which includes a.net again; only the words
// "includes itself" are checked, not which file or line is named.
TEST_F(IncludeTest, IncludeCycleIsAnError) {
  // Neither a.net nor b.net has a title line or anything but the .include of the other.
  write("a.net", ".include \"b.net\"\n");
  write("b.net", ".include \"a.net\"\n");
  const test::RunOutcome outcome = run(write("top.net", "* top\n.include \"a.net\"\n.op\n"));
  EXPECT_EQ(outcome.status, 1);
  // Status 1 and the message are all that is checked here; the single-line rule of the table is
  // not applied to a cycle.
  EXPECT_NE(outcome.err.find("includes itself"), std::string::npos) << outcome.err;
}

TEST_F(IncludeTest, MissingNetlistFileIsNamed) {
  // The path is under dir() but never written, so the netlist itself cannot be opened.
  const test::RunOutcome outcome = run(dir() / "absent.net");
  EXPECT_EQ(outcome.status, 1);
  // The whole of stderr is compared: the path, ": cannot read the netlist" and one newline, with
  // no line number, unlike the FILE:LINE messages of the table.
  EXPECT_EQ(outcome.err, (dir() / "absent.net").string() + ": cannot read the netlist\n");
}

}  // namespace
