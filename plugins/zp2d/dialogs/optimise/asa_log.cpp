// The annealing log's writers and its process-wide open counters. The log
// normally lives in the shared temporary directory, so it is opened without
// following links and only ever into a regular file of our own.

#include <zp2d/dialogs/optimise/asa_log.h>

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The log's name for standard output.
constexpr char kStandardOutput[] = "STDOUT";
// New log files are for the owner alone.
constexpr mode_t kLogFileMode = 0600;

// The single instance is created on first use and handed out by reference, so AsaLog::open and
// AsaLog::close change the same counters in every log of the process.
AsaLogCounters& counters()
{
    static AsaLogCounters c;
    return c;
}

// Opens path for writing (truncated) or appending. A new file is created
// exclusively; an existing one is taken only when it is a regular file of
// this user with no other name. Links are never followed and a FIFO put in
// the way does not block.
std::FILE* openSafely(const std::string& path, bool append)
{
    // O_APPEND goes into both open calls, so in append mode each write lands at the current end of
    // the file, even if another stream has lengthened it meanwhile.
    const int mode = append ? O_APPEND : 0;
    // O_EXCL makes creation fail with EEXIST when the name is taken, even by a link. Only that
    // error leads to the second attempt; other errors fall through to the fd check below with
    // errno intact.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | mode, kLogFileMode);
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | mode);
        if (fd >= 0) {
            struct stat st;
            // The checks use the open descriptor rather than the path, so they describe the very
            // file that will be written, whatever happens to the name in between.
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
                ::close(fd);
                // Set after the close, so that the message in AsaLog::open reports a refusal and
                // not a leftover error value.
                errno = EPERM;
                return nullptr;
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // Emptying waits until the checks have passed. O_TRUNC in the open call would already
            // have wiped a file that is then refused.
            if (!append && ::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return nullptr;
            }
        }
    }
    if (fd < 0)
        return nullptr;
    // fdopen with "w" does not truncate, which is why an existing file is emptied by hand above.
    // On success the stream owns the descriptor; on failure it is still ours and has to be closed
    // here.
    std::FILE* f = ::fdopen(fd, append ? "a" : "w");
    if (!f)
        ::close(fd);
    return f;
}

} // namespace

// Returns a copy, so a caller sees the counts of this moment and cannot alter the shared ones.
AsaLogCounters asa_logcounters()
{
    return counters();
}

// Lets Qt pick an unused name in the temporary directory. QTemporaryFile removes its file on
// destruction, so the caller receives a name and not an existing file; openSafely creates it
// later. An empty string means that no temporary file could be made.
std::string asa_reservelogpath()
{
    QTemporaryFile file;
    if (!file.open())
        return std::string();
    // The name is encoded as the file system expects it, because it ends up in ::open as plain
    // bytes.
    return QFile::encodeName(file.fileName()).toStdString();
}

// Does nothing after an explicit close, since close returns early once opened_ is false.
AsaLog::~AsaLog()
{
    close();
}

// Counts the run, chooses between a new and a continued log, and sets stream_. A run that starts
// while c.open is set counts in recursive_asa_open, any other in number_asa_open.
void AsaLog::open(const std::string& path)
{
    AsaLogCounters& c = counters();
    const char* counterName;
    int count;
    if (!c.open) {
        c.open = true;
        count = ++c.number_asa_open;
        counterName = "number_asa_open";
    } else {
        count = ++c.recursive_asa_open;
        counterName = "recursive_asa_open";
    }
    // Set even if the file cannot be opened below, because close must still run its counter
    // handling for this log.
    opened_ = true;
    // The first count of either counter starts the file afresh and later ones append. The third
    // run that is not nested gets count 3, so the file is kept and "number_asa_open = 3" is
    // written before its entries.
    const bool append = count > 1;
    if (path == kStandardOutput) {
        stream_ = stdout;
        // Standard output is only borrowed; close must flush it but not fclose it.
        ownsStream_ = false;
    } else {
        stream_ = openSafely(path, append);
        ownsStream_ = stream_ != nullptr;
        // A failed open does not stop the run: the reason goes to stderr and stream_ stays null,
        // which turns every later print and flush into a no-op.
        if (!stream_)
            std::fprintf(stderr, "asa: cannot open the log file %s: %s\n", path.c_str(), std::strerror(errno));
    }
    if (append)
        print("\n\n\t\t %s = %d\n", counterName, count);
}

// Ends the log with blank lines, releases the stream if it is owned and resets the members, so a
// second call has no effect.
void AsaLog::close()
{
    if (!opened_)
        return;
    print("\n\n\n");
    // Needed for standard output, which stays open and so gets no flush from fclose.
    flush();
    if (ownsStream_)
        std::fclose(stream_);
    stream_ = nullptr;
    ownsStream_ = false;
    opened_ = false;
    // With no nested log counted, clearing the flag makes the next open count as a new run in
    // number_asa_open. Otherwise the flag stays set and the next open counts as recursive.
    if (counters().recursive_asa_open == 0)
        counters().open = false;
}

// All log text passes through here. Arguments must match the printf format exactly, which is why
// callers cast int values to long wherever the format says %ld.
void AsaLog::print(const char* format, ...)
{
    if (!stream_)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stream_, format, args);
    va_end(args);
}

// Hands the buffered text to the system, so entries written so far survive if the process aborts
// later in the run.
void AsaLog::flush()
{
    if (stream_)
        std::fflush(stream_);
}

void AsaLog::line(const char* text)
{
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // literally.
    print("%s", text);
    flush();
}

// Writes the fixed settings as literal text, then the scalar options from the record. Array
// options are left to arrayBlock, which needs the dimension. A new scalar option must be added
// here by hand to show up in the log.
void AsaLog::optionBlock(const AsaOptions& o)
{
    print("\t\tADAPTIVE SIMULATED ANNEALING\n\n");
    print("/* annealing optimiser of the 2D plug-in, log format 1 */\n\n");
    print("OPTIONS_FILE = 0\n");
    print("ASA_LIB = 1\n");
    print("HAVE_ANSI = 1\n");
    print("IO_PROTOTYPES = 0\n");
    print("TIME_CALC = 0\n");
    print("TIME_STD = 0\n");
    print("INT_LONG = 1\n");
    print("INT_ALLOC = 0\n");
    print("SMALL_FLOAT = %g\n", kAsaEps);
    print("MIN_DOUBLE = %g\n", kAsaEps);
    // Printed as 1e+18, the reciprocal of the 1e-18 shown for the three floors.
    print("MAX_DOUBLE = %g\n", kAsaMaxDouble);
    print("EPS_DOUBLE = %g\n", kAsaEps);
    print("NO_PARAM_TEMP_TEST = 0\n");
    print("NO_COST_TEMP_TEST = 0\n");
    print("SELF_OPTIMIZE = 0\n");
    print("ASA_TEST = 0\n");
    print("ASA_TEMPLATE = 0\n");
    print("OPTIONAL_DATA = 0\n");
    print("OPTIONAL_DATA_INT = 0\n");
    print("USER_COST_SCHEDULE = 0\n");
    print("USER_ACCEPTANCE_TEST = 0\n");
    print("USER_GENERATING_FUNCTION = 0\n");
    print("USER_REANNEAL_COST = 0\n");
    print("USER_REANNEAL_PARAMETERS = 0\n");
    print("ASA_SAMPLE = 0\n");
    print("ASA_PARALLEL = 0\n");
    print("ASA_SAVE = 0\n\n");
    print("ASA_PRINT = 1\n");
    print("ASA_OUT = %s\n", o.asa_out_file.c_str());
    print("USER_ASA_OUT = 1\n");
    print("ASA_PRINT_INTERMED = 1\n");
    print("ASA_PRINT_MORE = 0\n\n");
    print("OPTIONS->LIMIT_ACCEPTANCES = %ld\n", long(o.LIMIT_ACCEPTANCES));
    print("OPTIONS->LIMIT_GENERATED = %ld\n", long(o.LIMIT_GENERATED));
    print("OPTIONS->LIMIT_INVALID_GENERATED_STATES = %d\n", o.LIMIT_INVALID_GENERATED_STATES);
    print("OPTIONS->ACCEPTED_TO_GENERATED_RATIO = %g\n\n", o.ACCEPTED_TO_GENERATED_RATIO);
    print("OPTIONS->COST_PRECISION = %g\n", o.COST_PRECISION);
    print("OPTIONS->MAXIMUM_COST_REPEAT = %d\n", o.MAXIMUM_COST_REPEAT);
    print("OPTIONS->NUMBER_COST_SAMPLES = %d\n", o.NUMBER_COST_SAMPLES);
    print("OPTIONS->TEMPERATURE_RATIO_SCALE = %g\n", o.TEMPERATURE_RATIO_SCALE);
    print("OPTIONS->COST_PARAMETER_SCALE_RATIO = %g\n", o.COST_PARAMETER_SCALE_RATIO);
    print("OPTIONS->TEMPERATURE_ANNEAL_SCALE = %g\n", o.TEMPERATURE_ANNEAL_SCALE);
    print("OPTIONS->USER_INITIAL_COST_TEMP = %d\n\n", int(o.USER_INITIAL_COST_TEMP));
    print("OPTIONS->INCLUDE_INTEGER_PARAMETERS = %d\n", int(o.INCLUDE_INTEGER_PARAMETERS));
    print("OPTIONS->USER_INITIAL_PARAMETERS = %d\n", int(o.USER_INITIAL_PARAMETERS));
    print("OPTIONS->SEQUENTIAL_PARAMETERS = %ld\n", long(o.SEQUENTIAL_PARAMETERS));
    print("OPTIONS->INITIAL_PARAMETER_TEMPERATURE = %g\n", o.INITIAL_PARAMETER_TEMPERATURE);
    print("OPTIONS->RATIO_TEMPERATURE_SCALES = %d\n", o.RATIO_TEMPERATURE_SCALES);
    print("OPTIONS->USER_INITIAL_PARAMETERS_TEMPS = %d\n\n", int(o.USER_INITIAL_PARAMETERS_TEMPS));
    print("OPTIONS->TESTING_FREQUENCY_MODULUS = %d\n", o.TESTING_FREQUENCY_MODULUS);
    print("OPTIONS->REANNEAL_COST = %d\n", int(o.REANNEAL_COST));
    print("OPTIONS->REANNEAL_PARAMETERS = %d\n", int(o.REANNEAL_PARAMETERS));
    print("OPTIONS->REANNEAL_RESCALE = %g\n", o.REANNEAL_RESCALE);
    print("OPTIONS->MAXIMUM_REANNEAL_INDEX = %ld\n", long(o.MAXIMUM_REANNEAL_INDEX));
    print("OPTIONS->DELTA_X = %g\n", o.DELTA_X);
    print("OPTIONS->DELTA_PARAMETERS = %d\n", int(o.DELTA_PARAMETERS));
    print("OPTIONS->USER_TANGENTS = %d\n", int(o.USER_TANGENTS));
    print("OPTIONS->CURVATURE_0 = %d\n\n", int(o.CURVATURE_0));
    print("OPTIONS->QUENCH_PARAMETERS = %d\n", int(o.QUENCH_PARAMETERS));
    print("OPTIONS->QUENCH_COST = %d\n\n", int(o.QUENCH_COST));
    print("\n");
    flush();
}

void AsaLog::seedLine(int seed)
{
    print("Initial Random Seed = %ld\n\n", long(seed));
    flush();
}

void AsaLog::dimensionMessage()
{
    print("OPTIONS->SEQUENTIAL_PARAMETERS > dimension-1\n");
    flush();
}

// All four arrays must hold at least d elements. With d of 0 only the headings are written.
void AsaLog::parameterTable(int d, const double* minimum, const double* maximum, const double* values,
                            const int* types)
{
    print("*number_parameters = %ld\n\n", long(d));
    print("index_v parameter_minimum parameter_maximum parameter_value parameter_type\n");
    for (int i = 0; i < d; ++i)
        print(" %-8ld %-18.7g %-17.7g %-15.7g %-7d\n", long(i), minimum[i], maximum[i], values[i], types[i]);
    print("\n\n");
    flush();
}

// An array is listed only if its option is on and its pointer is set, so an option switched on
// without an array is skipped here and not dereferenced. The two cost arrays have one element; the
// others are read up to d.
void AsaLog::arrayBlock(const AsaOptions& o, int d)
{
    if (o.DELTA_PARAMETERS && o.user_delta_parameter)
        for (int i = 0; i < d; ++i)
            print("OPTIONS->user_delta_parameter[%ld] = %12.7g\n", long(i), o.user_delta_parameter[i]);
    if (o.QUENCH_PARAMETERS && o.user_quench_param_scale)
        for (int i = 0; i < d; ++i)
            print("OPTIONS->user_quench_param_scale[%ld] = %12.7g\n", long(i), o.user_quench_param_scale[i]);
    if (o.QUENCH_COST && o.user_quench_cost_scale)
        print("OPTIONS->user_quench_cost_scale = %12.7g\n", o.user_quench_cost_scale[0]);
    if (o.USER_INITIAL_PARAMETERS_TEMPS && o.user_parameter_temperature)
        for (int i = 0; i < d; ++i)
            print("OPTIONS->user_parameter_temperature[%ld] = %12.7g\n", long(i), o.user_parameter_temperature[i]);
    if (o.RATIO_TEMPERATURE_SCALES && o.user_temperature_ratio)
        for (int i = 0; i < d; ++i)
            print("OPTIONS->user_temperature_ratio[%ld] = %12.7g\n", long(i), o.user_temperature_ratio[i]);
    if (o.USER_INITIAL_COST_TEMP && o.user_cost_temperature)
        print("OPTIONS->user_cost_temperature[0] = %12.7g\n", o.user_cost_temperature[0]);
    flush();
}

void AsaLog::startingStateNote()
{
    print("user's initial parameters generated false *valid_state_generated_flag\n");
    flush();
}

// With perParameter false only parameterScales[0] is read and d is ignored; otherwise d elements
// are needed.
void AsaLog::scaleBlock(double scale, const double* parameterScales, int d, bool perParameter, double costScale)
{
    print("temperature_scale = %12.7g\n", scale);
    if (perParameter)
        for (int i = 0; i < d; ++i)
            print("temperature_scale_parameters[%ld] = %12.7g\n", long(i), parameterScales[i]);
    else
        print("temperature_scale_parameters[0] = %12.7g\n", parameterScales[0]);
    print("*temperature_scale_cost = %12.7g\n", costScale);
    print("\n\n");
    flush();
}

// Logs one snapshot of the annealing state. Parameters whose usable entry is zero are left out of
// both the parameter list and the curvature list, but the others keep their original index.
void AsaLog::statePrint(const AsaStateView& v)
{
    print("\n");
    print("*index_cost_acceptances = %ld, *current_cost_temperature = %12.7g\n", v.indexCostAcceptances,
          v.costTemperature);
    print("*accepted_to_generated_ratio = %12.7g, number_invalid... = %ld\n", v.acceptedToGeneratedRatio,
          v.invalidStates);
    print("*number_generated = %ld, *number_accepted = %ld\n", v.generated, v.accepted);
    print("best...->cost = %12.7g, last...->cost = %12.7g\n", v.bestCost, v.lastCost);
    for (int i = 0; i < v.dimension; ++i) {
        if (!v.usable[i])
            continue;
        print("best_generated_state->parameter[%ld] = %12.7g\n"
              "                         current_user_parameter_temp[%ld] = %12.7g\n"
              "                                       tangents[%ld]: %12.7g\n",
              long(i), v.best[i], long(i), v.temperatures[i], long(i), v.tangents[i]);
    }
    // With curvature0 set the matrix is not touched, so v.curvature need not point to anything.
    if (!v.curvature0)
        for (int i = 0; i < v.dimension; ++i) {
            if (!v.usable[i])
                continue;
            // Only the lower triangle with its diagonal is printed: three usable parameters give
            // six lines. Element (2, 1) of a 3 x 3 matrix is read at 2 + 1 * 3 = 5. The casts come
            // before the multiplication, so a large dimension does not overflow int.
            for (int j = 0; j <= i; ++j)
                if (v.usable[j])
                    print("curvature[%ld][%ld] = %12.7g\n", long(i), long(j),
                          v.curvature[std::size_t(i) + std::size_t(j) * std::size_t(v.dimension)]);
        }
    print("\n");
    flush();
}

void AsaLog::bestLine(double cost, long accepted, long generated)
{
    print("best...->cost=%-12.7g  *number_accepted=%ld  *number_generated=%ld\n", cost, accepted, generated);
    flush();
}

void AsaLog::derivativeNote(long invalid)
{
    print("Generated %ld invalid states when calculating the derivatives\n", invalid);
    flush();
}

// The index and parameterTemperature are used only for P_TEMP_TOO_SMALL, and costTemperature only
// for C_TEMP_TOO_SMALL. The three closing lines on the best state follow for every code.
void AsaLog::exitBlock(int code, long parameterIndex, double parameterTemperature, double costTemperature,
                       double finalCost, long acceptedAtBest, long generatedAtBest)
{
    switch (code) {
    case NORMAL_EXIT:
        print("\n\n NORMAL_EXIT exit_status = %d\n", code);
        break;
    case P_TEMP_TOO_SMALL:
        print("\n\n P_TEMP_TOO_SMALL exit_status = %d\n", code);
        print("current_user_parameter_temp[%ld] too small = %12.7g\n", parameterIndex, parameterTemperature);
        break;
    case C_TEMP_TOO_SMALL:
        print("\n\n C_TEMP_TOO_SMALL exit_status = %d\n", code);
        print("*current_cost_temperature too small = %12.7g\n", costTemperature);
        break;
    case COST_REPEATING:
        print("\n\n COST_REPEATING exit_status = %d\n", code);
        break;
    case TOO_MANY_INVALID_STATES:
        print("\n\n  TOO_MANY_INVALID_STATES exit_status = %d\n", code);
        break;
    // ASA_RUN_REFUSED has no case of its own, so -1 would be logged here as "no exit code
    // available = -1".
    default:
        print("\n\n ERR: no exit code available = %d\n", code);
        break;
    }
    print("final_cost = best_generated_state->cost = %-12.7g\n", finalCost);
    print("*number_accepted at best_generated_state->cost = %ld\n", acceptedAtBest);
    print("*number_generated at best_generated_state->cost = %ld\n", generatedAtBest);
    flush();
}
