// Formula conversion speed: a generated NDM document of short paragraphs, each with a formula holding
// fractions, roots, scripts, a limit, a sum and every tenth a matrix, converted in both notations.
// Reports formulas per second. BM_OneLongFormula*: a single formula block of n fractions joined by
// plus signs, equals signs and commas (at n, 2n and 4n), which a conversion that inserts into the
// middle of the formula's list slows down with the square of n; reports fractions per second.
//
//   formula_bench                          1k and 10k formulas, both notations
//   formula_bench --benchmark_filter=HighSchool
//   formula_bench --benchmark_filter=OneLongFormula
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "character_tables.h"
#include "ndm_to_braille_converter.h"

namespace fs = std::filesystem;

namespace {

std::string u(const std::string& key, const std::string& scripts = "") { return "<munit>" + key + scripts + "</munit>"; }
std::string link(const std::string& type, const std::string& items) {
    return "<mlink type=\"" + type + "\">" + items + "</mlink>";
}
std::string units(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += u(std::string(1, c));
    return out;
}

std::string formula(long n) {
    std::string f = u("frac", link("upper", units("x+1")) + link("under", u("sqrt", link("under", units("x-1")))));
    f += units("+") + u("x", link("rsub", units("1")) + link("rsup", units("2")));
    f += units("=") + u("lim", link("under", units("n") + u("rightarrow") + u("infty")));
    f += u("sum", link("under", units("k=1")) + link("upper", units("n"))) + u("a", link("rsub", units("k")));
    if (n % 10 == 9)
        f += units(",A=") + "<marray type=\"parenthesis\"><melem>" + units("1") + u("Tab") + units("2") +
             "</melem><melem>" + units("3") + u("Tab") + units("4") + "</melem></marray>";
    return "<mblock>" + f + "</mblock>";
}

std::string document(long formulas) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NolixDocument version=\"2.5\"><body>\n";
    for (long n = 0; n < formulas; ++n) xml += "<p>　しき　" + formula(n) + "　です。</p>\n";
    return xml + "</body></NolixDocument>\n";
}

// Converts the document made for state.range(0) items in the notation given, as often as the
// benchmark asks; one item is one formula or one fraction.
void convertDocument(benchmark::State& state, int notation, std::string (*make)(long)) {
    BrailleCharFactory::ensureLoaded();
    const fs::path dir = fs::temp_directory_path() / ("formula_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "formulas.ndm";
    std::ofstream(in, std::ios::binary) << make(state.range(0));
    for (auto _ : state) {
        NDMtoBrailleConverter conv(in.string(), (dir / "formulas.tvx").string());
        conv.setMathConverterType(notation, true, true);
        conv.initDoc();
        conv.convert();
        benchmark::DoNotOptimize(conv.getTvxBody().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(dir);
}

void BM_University(benchmark::State& state) { convertDocument(state, 1, document); }
void BM_HighSchool(benchmark::State& state) { convertDocument(state, 2, document); }

std::string longFormulaDocument(long fractions) {
    const std::string fraction = u("frac", link("upper", units("x+1")) + link("under", units("2")));
    const char* joins[] = {"+", "=", ","};
    std::string f;
    for (long n = 0; n < fractions; ++n) f += fraction + units(joins[n % 3]);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NolixDocument version=\"2.5\"><body>\n<p>しき　<mblock>" +
           f + units("1") + "</mblock></p>\n</body></NolixDocument>\n";
}

void BM_OneLongFormulaUniversity(benchmark::State& state) { convertDocument(state, 1, longFormulaDocument); }
void BM_OneLongFormulaHighSchool(benchmark::State& state) { convertDocument(state, 2, longFormulaDocument); }

}  // namespace

BENCHMARK(BM_University)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighSchool)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OneLongFormulaUniversity)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLongFormulaHighSchool)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
