// The shipped merge engine (CMergeEngine) and the Boost.Polygon reference
// (CReferenceEngine) on the board-like workloads, in one process: time, peak
// heap (a counting allocator) and result area of each.
//   seamwright-bench-merge list             the workload names
//   seamwright-bench-merge gen DIR          DIR/<name>.words for the worker
//   seamwright-bench-merge run NAME [N]     both engines, best of N runs each
// Plain C++: builds natively as well (bench/seamwright/native.sh).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "block_cache.h"
#include "counting_allocator.h"
#include "job_encoder.h"
#include "job_generator.h"
#include "merge_engine.h"
#include "polygon_check/rings.h"
#include "polygon_check/validity.h"
#include "tessaline_reference/reference_engine.h"
#include "word_file.h"

namespace {

// The job sits behind a function, so listing names or running one workload does not build the
// others.
struct CWorkload {
    const char* pszName;
    std::function<CJob()> make;
    bool bReferenceRange; // within the reference's +-2^29
};

// The flag has to fit the farthest coordinate. The grid at 5e8 reaches about 500299600, still
// below 2^29 = 536870912, while those at 2e9 are well past it.
std::vector<CWorkload> Workloads() {
    return {
        {"diamonds", [] { return MakeDiamondGrid(300, 300); }, true},
        {"octagons", [] { return MakeOctagonGrid(300, 300, 0); }, true},
        {"octagons-10deg", [] { return MakeOctagonGrid(300, 300, 10); }, true},
        {"round-pads", [] { return MakeRoundPadGrid(300, 300); }, true},
        {"round-pads-5e8", [] { return MakeRoundPadGrid(300, 300, 500000000, -500000000); }, true},
        {"traces-union", [] { return MakeTracesAndPads(50000, 20000, 0, EMergeOp::Union); }, true},
        {"traces-intersection", [] { return MakeTracesAndPads(50000, 20000, 2000, EMergeOp::Intersection); },
         true},
        {"traces-difference", [] { return MakeTracesAndPads(50000, 20000, 2000, EMergeOp::Difference); },
         true},
        {"traces-xor", [] { return MakeTracesAndPads(50000, 20000, 2000, EMergeOp::Xor); }, true},
        // Beyond +-2^29: the reference rejects these blocks.
        {"octagons-10deg-2e9", [] { return MakeOctagonGrid(300, 300, 10, 2000000000, -2000000000); }, false},
        {"round-pads-2e9", [] { return MakeRoundPadGrid(300, 300, -2000000000, 1999000000); }, false},
    };
}

// Codes for the engines' Merge call. Union and None both end in the default and give 1.
int OperationCode(EMergeOp eOp) {
    switch (eOp) {
    case EMergeOp::Intersection:
        return 2;
    case EMergeOp::Difference:
        return 3;
    case EMergeOp::Xor:
        return 4;
    default:
        return 1;
    }
}

// The input blocks of a job as the engines take them: set word, polygon.
std::vector<std::vector<int32_t>> Blocks(const CJob& job) {
    std::vector<std::vector<int32_t>> blocks;
    for (const CJobCommand& cmd : job.m_arrCommands) {
        if (cmd.m_eKind == CJobCommand::Polygon) {
            // One block per polygon, with the set word in front of the encoded vertices. Commands
            // of another kind are skipped, and the operation travels separately through
            // OperationCode.
            std::vector<int32_t> words{SetWord(cmd.m_bSetB, cmd.m_bHole)};
            AppendPolygonEncoding(cmd.m_polygon, words);
            blocks.push_back(std::move(words));
        }
    }
    return blocks;
}

struct CMeasure {
    bool bOk = false;
    std::string strError;
    double dSeconds = 0;
    // Above what was in use before the engine was made: heap and the
    // memory of the shipped engine's block cache together.
    size_t nPeakBytes = 0;
    polygon_check::CRings rings;
};

// Blocks handed over, merged in the separate form (the worker's default).
template <typename Engine, typename Settings, typename Form, typename RingList, typename... EngineArgs>
CMeasure Measure(const std::vector<std::vector<int32_t>>& blocks, int nOperation, EngineArgs... args) {
    CMeasure measure;
    // The base is taken and the peak brought down to it before the engine exists. The input blocks
    // and the peaks of earlier runs therefore drop out of the difference formed below.
    const size_t nBase = counting_allocator::CurrentBytes();
    counting_allocator::ResetPeak();
    const auto tStart = std::chrono::steady_clock::now();
    try {
        // Declared outside the inner block so that the result outlives the engine. The engine is
        // destroyed before the clock is read, so its teardown is part of the time.
        RingList list;
        {
            Engine engine(args...);
            engine.SetSettings(Settings{0, 0, 0});
            for (const std::vector<int32_t>& block : blocks) {
                // The first refused block ends the run, and dSeconds stays 0.
                if (!engine.AddBlock(block.data(), block.size())) {
                    measure.strError = "rejected";
                    return measure;
                }
            }
            engine.Merge(nOperation, Form::Separate, list);
        }
        measure.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        measure.nPeakBytes = counting_allocator::PeakBytes() - nBase;
        // Converted after time and peak have been read, so the memory and time of this copy are
        // not charged to the engine.
        measure.rings = polygon_check::FromRingList(list);
        measure.bOk = true;
    } catch (const std::exception& e) {
        // Running out of memory arrives here too, as the counting operator new throws
        // std::bad_alloc. The benchmark then prints a failure line and goes on.
        measure.strError = e.what();
    }
    return measure;
}

// nParts: 1 keeps the engine on one thread, 0 lets it use every core.
CMeasure RunShipped(const std::vector<std::vector<int32_t>>& blocks, int nOperation, unsigned nParts) {
    namespace t = tessaline;
    return Measure<t::CMergeEngine, t::CEngineSettings, t::EOutputForm, t::CRingList>(blocks, nOperation,
                                                                                      nParts);
}

CMeasure RunReference(const std::vector<std::vector<int32_t>>& blocks, int nOperation) {
    namespace r = tessaline_reference;
    return Measure<r::CReferenceEngine, r::CEngineSettings, r::EOutputForm, r::CRingList>(blocks, nOperation);
}

// Best of n: the least disturbed run.
CMeasure Best(const std::function<CMeasure()>& run, int n) {
    // A failed first run is returned at once. A later run that is refused or throws inside the
    // engine has dSeconds 0, so it replaces the best one and ends the loop, and the failure is
    // reported. The peak printed is that of the fastest run, not the highest of all.
    CMeasure best = run();
    for (int i = 1; i < n && best.bOk; ++i) {
        CMeasure next = run();
        if (next.dSeconds < best.dSeconds) {
            best = std::move(next);
        }
    }
    return best;
}

void PrintMeasure(const char* pszEngine, const CMeasure& m, bool bCheck) {
    if (!m.bOk) {
        std::printf("%s failed %s\n", pszEngine, m.strError.c_str());
        return;
    }
    size_t nOutlines = 0;
    // The sign of the area tells the rings apart: positive ones are outlines, and the rest are
    // counted as holes when the line is printed.
    for (size_t i = 0; i < m.rings.Count(); ++i) {
        nOutlines += polygon_check::TwiceRingArea(m.rings, i) > 0 ? 1 : 0;
    }
    // Converted before halving, so an odd doubled area keeps its half. Hole rings have negative
    // area and reduce the total.
    const double dArea = static_cast<double>(polygon_check::TwiceTotalArea(m.rings)) / 2;
    std::string strValid = "-";
    if (bCheck) {
        // An empty list of findings means valid. The form must match the one Measure asks the
        // engine for.
        strValid = polygon_check::CheckValidity(m.rings, polygon_check::EForm::Separate).empty() ? "valid"
                                                                                                 : "INVALID";
    }
    // engine seconds peak-MiB area outlines holes validity
    std::printf("%s %.3f %.1f %.0f %zu %zu %s\n", pszEngine, m.dSeconds, m.nPeakBytes / 1048576.0, dArea,
                nOutlines, m.rings.Count() - nOutlines, strValid.c_str());
}

// strEngine: shipped, one-thread, two-threads or reference; empty for all.
int Run(const std::string& strName, int nRepeat, bool bCheck, const std::string& strEngine) {
    for (const CWorkload& workload : Workloads()) {
        if (strName != workload.pszName) {
            continue;
        }
        const CJob job = workload.make();
        const std::vector<std::vector<int32_t>> blocks = Blocks(job);
        const int nOperation = OperationCode(job.m_eMerge);
        const auto wanted = [&](const char* pszEngine) {
            return strEngine.empty() || strEngine == pszEngine;
        };
        if (wanted("shipped")) {
            PrintMeasure("shipped", Best([&] { return RunShipped(blocks, nOperation, 0); }, nRepeat), bCheck);
        }
        if (wanted("one-thread")) {
            PrintMeasure("one-thread", Best([&] { return RunShipped(blocks, nOperation, 1); }, nRepeat),
                         false);
        }
        // As on a machine of two cores.
        if (wanted("two-threads")) {
            PrintMeasure("two-threads", Best([&] { return RunShipped(blocks, nOperation, 2); }, nRepeat),
                         false);
        }
        if (!wanted("reference")) {
            return 0;
        }
        // SEAMWRIGHT_BENCH_REFERENCE=0 leaves the reference out (for profiling).
        const char* pszReference = std::getenv("SEAMWRIGHT_BENCH_REFERENCE");
        if (pszReference && std::strcmp(pszReference, "0") == 0) {
            std::printf("reference skipped\n");
        } else if (workload.bReferenceRange) {
            PrintMeasure("reference", Best([&] { return RunReference(blocks, nOperation); }, nRepeat),
                         bCheck);
        } else {
            std::printf("reference out-of-range\n");
        }
        return 0;
    }
    std::fprintf(stderr, "seamwright-bench-merge: no workload %s\n", strName.c_str());
    return 2;
}

int Generate(const std::string& strDir) {
    for (const CWorkload& workload : Workloads()) {
        std::string strError;
        // Each job is built, encoded and released before the next one, so the large jobs are not
        // all in memory together.
        if (!WriteWordFile(strDir + "/" + workload.pszName + ".words", EncodeJob(workload.make()),
                           strError)) {
            std::fprintf(stderr, "seamwright-bench-merge: %s\n", strError.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tessaline::SetBlockCacheObserver(counting_allocator::AddOutsideBytes);
    const std::string strMode = argc >= 2 ? argv[1] : "";
    if (strMode == "list") {
        for (const CWorkload& workload : Workloads()) {
            std::printf("%s\n", workload.pszName);
        }
        return 0;
    }
    if (strMode == "gen" && argc == 3) {
        return Generate(argv[2]);
    }
    if (strMode == "run" && argc >= 3) {
        const int nRepeat = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 1;
        const bool bCheck = argc >= 5 && std::strcmp(argv[4], "check") == 0;
        return Run(argv[2], nRepeat, bCheck, "");
    }
    // One engine, one merge: the first of its process, as in the worker.
    if (strMode == "run-one" && argc == 4) {
        return Run(argv[2], 1, false, argv[3]);
    }
    std::fprintf(stderr, "usage: seamwright-bench-merge list | gen DIR | run NAME [REPEAT [check]]"
                         " | run-one NAME shipped|one-thread|two-threads|reference\n");
    return 2;
}
