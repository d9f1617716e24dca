// The liver calculator's checks, name replacement and result texts.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/liver_calculate.h"

namespace Orvanta::LiverCalculate {
namespace {

using P = LiverParameter;
using T = LiverVolumeCalculateType;

// Checks the calculator from the inside out: the type tables, the input and formula checks, the
// replacement of names by figures, the number format, and finally CalculateLiverVolume, which
// combines them. Most tests run a table of cases in which a null message means that the input is
// accepted. The order of checks matters throughout, because only the first failure is reported.
TEST(LiverCalculateTest, TypeTables) {
  EXPECT_EQ(Define::DisplayName(T::RLVSLV), "残肝/标准肝体积");
  EXPECT_EQ(Define::TypeCode(T::RLVBW), "RLV/BW");
  EXPECT_EQ(Define::CalculateTypeParameters(T::RLVBW), (std::vector<P>{P::RLV, P::Weight}));
  // The check order differs from the parameter order above: weight comes before RLV, which decides
  // the message shown when both are missing.
  EXPECT_EQ(Define::CheckOrder(T::RLVBW), (std::vector<P>{P::Weight, P::RLV}));
  EXPECT_EQ(Define::CalculateTypeParameters(T::SRLV).size(), 3u);
  EXPECT_EQ(Define::ParameterInfo(P::TLV).unit, "ml");
  // The valid indices end at 5, the same upper bound the picker test expects.
  EXPECT_EQ(Define::TypeFromIndex(6), std::nullopt);
}

TEST(LiverCalculateTest, ParameterInputRule) {
  struct Case {
    P parameter;
    const char* text;
    const char* message;  // nullptr: accepted
  };
  // The upper limits are inclusive: 300, 1000 and 4000 pass, and one more fails. Blank text asks
  // for input, while any other bad text asks for it again. Outer spaces are ignored, but a leading
  // zero, a sign or a decimal point is refused. The twenty-digit TLV exceeds a 64-bit integer and
  // must be refused, not wrap around.
  const Case cases[] = {
      {P::Height, "170", nullptr},
      {P::Height, " 170 ", nullptr},
      {P::Height, "300", nullptr},
      {P::Height, "301", "请重新输入身高"},
      {P::Height, "0170", "请重新输入身高"},
      {P::Height, "170.5", "请重新输入身高"},
      {P::Height, "-170", "请重新输入身高"},
      {P::Height, "0", "请重新输入身高"},
      {P::Height, "", "请输入身高"},
      {P::Height, "  ", "请输入身高"},
      {P::Height, "１７０", "请重新输入身高"},  // full-width digits
      {P::Weight, "1000", nullptr},
      {P::Weight, "1001", "请重新输入体重"},
      {P::Weight, "", "请输入体重"},
      {P::RLV, "4000", nullptr},
      {P::RLV, "4001", "请重新输入RLV"},
      {P::RLV, "", "请输入RLV"},
      {P::TLV, "99999999999999999999", "请重新输入TLV"},
      {P::TLV, "", "请输入TLV"},
  };
  for (const Case& c : cases) {
    const auto message = VerifyParameter(c.parameter, c.text);
    // A string_view must not be built from a null pointer, so accepted cases take their own
    // branch.
    if (c.message)
      EXPECT_EQ(message, std::optional<std::string_view>(c.message)) << c.text;
    else
      EXPECT_EQ(message, std::nullopt) << c.text;
  }
}

TEST(LiverCalculateTest, FormulaNamesPerType) {
  struct Case {
    T type;
    const char* formula;
    const char* message;
  };
  // A formula must name the parameters of its type: "体重*2" fails for SLV because height is
  // missing. For SLV the Chinese and Latin names both count. RLVBW is stricter about case:
  // "weight" passes and "Weight" does not.
  const Case cases[] = {
      {T::SLV, "", "计算公式不能为空"},          {T::SLV, "体重*2+身高", nullptr},
      {T::SLV, "Weight*2+Height", nullptr},      {T::SLV, "体重*2", "计算公式格式错误"},
      {T::BSA, "height*weight", nullptr},        {T::RLV, "rlv/tlv", nullptr},
      {T::RLV, "RLV/100", "计算公式格式错误"},   {T::RLVSLV, "RLV/(身高+体重)", nullptr},
      {T::SRLV, "RLV/身高", "计算公式格式错误"}, {T::RLVBW, "RLV/weight", nullptr},
      {T::RLVBW, "RLV/体重", nullptr},           {T::RLVBW, "RLV/Weight", "计算公式格式错误"},
      {T::RLVBW, "体重*2", "计算公式格式错误"},
  };
  for (const Case& c : cases) {
    const auto message = VerifyFormula(c.type, c.formula);
    if (c.message)
      EXPECT_EQ(message, std::optional<std::string_view>(c.message)) << c.formula;
    else
      EXPECT_EQ(message, std::nullopt) << c.formula;
  }
}

TEST(LiverCalculateTest, NamedChecksFollowTheTypeOrder) {
  EXPECT_EQ(VerifyHeight("301"), std::optional<std::string_view>("请重新输入身高"));
  EXPECT_EQ(VerifyTLV(""), std::optional<std::string_view>("请输入TLV"));
  EXPECT_EQ(VerifyRLVBWFormula("RLV/Weight"), std::optional<std::string_view>("计算公式格式错误"));
  EXPECT_EQ(VerifySRLVFormula("RLV/(身高*体重)"), std::nullopt);
  // RLV/SLV: height, weight, RLV, then the formula.
  const std::map<P, std::string> noWeight = {{P::Height, "170"}, {P::RLV, "x"}};
  // The RLV text "x" is invalid too, but weight comes earlier in the order, so its message wins.
  EXPECT_EQ(Verify(T::RLVSLV, noWeight, ""), std::optional<std::string_view>("请输入体重"));
  const std::map<P, std::string> all = {{P::Height, "170"}, {P::Weight, "65"}, {P::RLV, "600"}};
  // All three inputs pass, so the check reaches the empty formula.
  EXPECT_EQ(Verify(T::RLVSLV, all, ""), std::optional<std::string_view>("计算公式不能为空"));
}

TEST(LiverCalculateTest, ReplacesNamesByFigures) {
  // The figures are height, weight, RLV and TLV, in that order.
  const PatientFigures f{170, 65, 600, 1500};
  EXPECT_EQ(ReplaceParamsOfFormula("体重*2+身高", f), "65*2+170");
  // Latin names are replaced whatever their case. Whole figures go in without a decimal point, so
  // 65 gives "65*2+170".
  EXPECT_EQ(ReplaceParamsOfFormula("Weight*2+HEIGHT", f), "65*2+170");
  EXPECT_EQ(ReplaceParamsOfFormula("rlv/tlv*100", f), "600/1500*100");
  EXPECT_EQ(ReplaceParamsOfFormula("RLV/(体重*1000)", f), "600/(65*1000)");
  // Latin names win over Chinese ones; what is left over is rejected later.
  EXPECT_EQ(ReplaceParamsOfFormula("height+身高", f), "170+身高");
}

TEST(LiverCalculateTest, StoredValueOfInputText) {
  // Storing is looser than the input check: 170.5 is kept here, though VerifyParameter refuses it
  // as a height.
  EXPECT_EQ(StoredValueOf("170.5"), std::optional<double>(170.5));
  EXPECT_EQ(StoredValueOf(" 65 "), std::optional<double>(65));
  EXPECT_EQ(StoredValueOf(""), std::nullopt);
  EXPECT_EQ(StoredValueOf("17a"), std::nullopt);
  // "inf" is a number to the standard parsers, so it has to be refused explicitly.
  EXPECT_EQ(StoredValueOf("inf"), std::nullopt);
}

TEST(LiverCalculateTest, TwoDecimals) {
  EXPECT_EQ(FormatF2(300), "300.00");
  // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
  EXPECT_EQ(FormatF2(0.125f), "0.13");  // an exact half goes away from zero
  EXPECT_EQ(FormatF2(-0.125f), "-0.13");
  EXPECT_EQ(FormatF2(1.005f), "1.00");  // 1.00499999523...
  EXPECT_EQ(FormatF2(-1), "-1.00");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FormatF2(-0.001f), "0.00");
  EXPECT_EQ(FormatF2(1240.7907f), "1240.79");
}

TEST(LiverCalculateTest, PickerIndexAfterDrag) {
  // Rows are 100 units high and the nearest one is chosen, with ties going to the lower index: 150
  // gives 1 and 151 gives 2. The result is clamped to 0..5. For 1e12 the row number would be 1e10,
  // too large for a 32-bit int, so clamping has to come before any conversion.
  const std::pair<double, int> cases[] = {{0, 0},   {50, 0},  {51, 1},   {149, 1},  {150, 1},
                                          {151, 2}, {420, 4}, {451, 5},  {499, 5},  {500, 5},
                                          {720, 5}, {-30, 0}, {-151, 0}, {-900, 0}, {1e12, 5}};
  for (const auto& [y, index] : cases) EXPECT_EQ(TypeIndexAfterDrag(y), index) << y;
}

// The expected text and toast of one calculation.
struct Outcome {
  const char* text;
  const char* error;  // nullptr: no toast
};

// The label is the formula, so a failure inside the table names its case.
void ExpectOutcome(const CalculationResult& r, const Outcome& o, const std::string& label) {
  EXPECT_EQ(r.text, o.text) << label;
  if (o.error)
    EXPECT_EQ(r.error, std::optional<std::string>(o.error)) << label;
  else
    EXPECT_EQ(r.error, std::nullopt) << label;
}

TEST(LiverCalculateTest, CalculatesOrSaysWhy) {
  const std::map<P, std::string> slvInputs = {{P::Height, "170"}, {P::Weight, "65"}};
  const PatientFigures figures{170, 65, 600, 1500};
  struct Case {
    T type;
    std::map<P, std::string> inputs;
    const char* formula;
    Outcome outcome;
  };
  // A failure shows "0" with a message, while a computed -1 (65-65-1+170-170) shows "-1.00"
  // without one. "体重*2+身高x" passes the name check and fails only in evaluation, because the x is
  // left over. Division by zero gives infinity for 65/0 and NaN for 0/0, and both must end as an
  // error, not as a figure.
  const Case cases[] = {
      {T::SLV, slvInputs, "体重*2+身高", {"300.00", nullptr}},
      {T::SLV, slvInputs, "Weight*2+Height", {"300.00", nullptr}},
      {T::SLV, {{P::Height, "0170"}, {P::Weight, "65"}}, "体重+身高", {"0", "请重新输入身高"}},
      {T::SLV, {{P::Height, "170"}}, "体重+身高", {"0", "请输入体重"}},
      {T::SLV, slvInputs, "", {"0", "计算公式不能为空"}},
      {T::SLV, slvInputs, "体重*2", {"0", "计算公式格式错误"}},
      {T::SLV, slvInputs, "体重*2+身高x", {"0", "计算公式错误"}},
      {T::SLV, slvInputs, "体重*(2+身高", {"0", "计算公式错误"}},
      {T::SLV, slvInputs, "体重-体重-1+身高-身高", {"-1.00", nullptr}},
      {T::SLV, slvInputs, "体重/(身高-170)", {"0", "计算公式错误"}},
      {T::SLV, slvInputs, "(体重-65)/(身高-170)", {"0", "计算公式错误"}},
      {T::RLV, {{P::RLV, "600"}, {P::TLV, "1500"}}, "RLV/TLV*100", {"40.00", nullptr}},
      // RLV/BW checks the weight before the remnant volume.
      {T::RLVBW, {}, "RLV/体重", {"0", "请输入体重"}},
      {T::RLVBW, {{P::Weight, "65"}}, "RLV/体重", {"0", "请输入RLV"}},
      {T::RLVBW, {{P::Weight, "65"}, {P::RLV, "600"}}, "RLV/Weight", {"0", "计算公式格式错误"}},
  };
  for (const Case& c : cases)
    ExpectOutcome(CalculateLiverVolume(c.type, c.inputs, figures, c.formula), c.outcome, c.formula);
}

}  // namespace
}  // namespace Orvanta::LiverCalculate
