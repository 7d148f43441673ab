#pragma once
// A run of the annealing optimiser with its arrays, a cost given as a
// function object, every evaluated state recorded, and the log in a
// temporary folder of its own. Runs are made reproducible by seeding the
// runtime generator (srand) before each one: the optimiser draws from it
// and never seeds it.

#include <zp2d/dialogs/optimise/asa.h>
#include <zp2d/dialogs/optimise/ktfstat_distribution.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace asatest {

using Cost = std::function<double(double* x, int* valid, AsaOptions* options, int* exitStatus)>;

struct Anneal;
inline Anneal*& current()
{
    static Anneal* a = nullptr;
    return a;
}

struct Anneal {
    std::vector<double> x, lower, upper, tangents, curvature, delta;
    std::vector<int> types;
    AsaOptions options;
    int valid = 1;
    int exitStatus = -99;
    int seed = 0;
    int dimension = 0;
    std::unique_ptr<QTemporaryDir> folder{new QTemporaryDir};
    std::string log;
    Cost cost;
    std::vector<std::vector<double>> evaluated;

    // Movable: the option arrays point into vectors that keep their storage.
    Anneal(std::vector<double> start, std::vector<double> low, std::vector<double> high)
        : x(std::move(start)), lower(std::move(low)), upper(std::move(high))
    {
        dimension = int(x.size());
        types.assign(x.size(), -1);
        asa_productionoptions(options);
        for (std::size_t i = 0; i < x.size(); ++i)
            delta.push_back((upper[i] - lower[i]) / 100);
        options.user_delta_parameter = delta.data();
        log = folder->filePath(QStringLiteral("asa.log")).toStdString();
        options.asa_out_file = log;
    }

    static double costThunk(double* p, double*, double*, double*, double*, int* d, int*, int* valid, int* exitStatus,
                            AsaOptions* options)
    {
        Anneal& a = *current();
        a.evaluated.emplace_back(p, p + *d);
        return a.cost(p, valid, options, exitStatus);
    }

    static double randomThunk(int*) { return ktfstat_uniform(); }

    double run(unsigned seedValue = 1)
    {
        tangents.assign(x.size(), 0.0);
        curvature.assign(x.size() * x.size(), 0.0);
        evaluated.clear();
        Anneal* outer = current();
        current() = this;
        std::srand(seedValue);
        const double result = asa(costThunk, randomThunk, &seed, x.data(), lower.data(), upper.data(),
                                  tangents.data(), curvature.data(), &dimension, types.data(), &valid, &exitStatus,
                                  &options);
        current() = outer;
        return result;
    }

    std::string logText() const
    {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// How often a text occurs in another.
inline int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace asatest
