/*
 * Translates between the names of built-in functions and the numeric ids that call nodes carry. A
 * name's position in one constant array is its id, so going from id to name is a plain array
 * access, while the other way goes through a hash table filled from the same array. Table and
 * shared name texts are built together on first use and never change afterwards, so any number of
 * threads can read them without a lock. Names are compared byte for byte, so callers have to pass
 * the upper-case spelling of the list.
 */
#include "tavrinel-calc/formula/function_ids.h"

#include <array>
#include <vector>

namespace tavrinel_calc::function_ids {

namespace {

// Ids are stored in snapshots: a name keeps its place for good, and a new
// function takes the next free id.
constexpr std::string_view NAMES[COUNT] = {
    "SUM", "PRODUCT", "SUMSQ", "SUMPRODUCT", "ABS", "SQRT", "SQRTPI", "ROUND", "ROUNDUP", "ROUNDDOWN", "TRUNC", "INT",
    "SIGN", "MOD", "QUOTIENT", "POWER", "EXP", "LN", "LOG10", "LOG", "PI", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN",
    "ATAN2", "SINH", "COSH", "TANH", "ASINH", "ACOSH", "ATANH", "COT", "CSC", "SEC", "COTH", "CSCH", "SECH", "ACOT",
    "ACOTH", "DEGREES", "RADIANS", "EVEN", "ODD", "FACT", "FACTDOUBLE", "COMBIN", "COMBINA", "PERMUT", "PERMUTATIONA",
    "GCD", "LCM", "MROUND", "CEILING", "FLOOR", "CEILING.MATH", "FLOOR.MATH", "CEILING.PRECISE", "ISO.CEILING",
    "FLOOR.PRECISE", "RAND", "RANDBETWEEN", "SEQUENCE", "AVERAGE", "AVERAGEA", "MIN", "MINA", "MAX", "MAXA", "MEDIAN",
    "STDEV", "STDEV.S", "STDEVA", "STDEVP", "STDEV.P", "STDEVPA", "VAR", "VAR.S", "VARA", "VARP", "VAR.P", "VARPA",
    "DEVSQ", "AVEDEV", "GEOMEAN", "HARMEAN", "COUNT", "COUNTA", "COUNTBLANK", "LARGE", "SMALL", "MODE", "MODE.SNGL",
    "PERCENTILE", "PERCENTILE.INC", "PERCENTILE.EXC", "QUARTILE", "QUARTILE.INC", "QUARTILE.EXC", "RANK", "RANK.EQ",
    "RANK.AVG", "COUNTIF", "SUMIF", "AVERAGEIF", "COUNTIFS", "SUMIFS", "AVERAGEIFS", "MAXIFS", "MINIFS", "IF", "IFS",
    "IFERROR", "IFNA", "AND", "OR", "XOR", "NOT", "TRUE", "FALSE", "SWITCH", "CHOOSE", "LET", "LAMBDA", "MAP", "REDUCE",
    "SCAN", "BYROW", "BYCOL", "MAKEARRAY", "LEN", "LEFT", "RIGHT", "MID", "UPPER", "LOWER", "PROPER", "TRIM", "CLEAN",
    "CONCATENATE", "CONCAT", "TEXTJOIN", "REPT", "SUBSTITUTE", "REPLACE", "FIND", "SEARCH", "EXACT", "VALUE",
    "NUMBERVALUE", "T", "CHAR", "CODE", "UNICHAR", "UNICODE", "TEXTBEFORE", "TEXTAFTER", "TEXTSPLIT", "TEXT", "FIXED",
    "DOLLAR", "VALUETOTEXT", "ARRAYTOTEXT", "ENCODEURL", "ASC", "LENB", "LEFTB", "RIGHTB", "MIDB", "FINDB", "SEARCHB",
    "REPLACEB", "HYPERLINK", "ISNUMBER", "ISTEXT", "ISNONTEXT", "ISLOGICAL", "ISBLANK", "ISERROR", "ISERR", "ISNA",
    "ISEVEN", "ISODD", "ISREF", "ISFORMULA", "FORMULATEXT", "N", "NA", "ERROR.TYPE", "TYPE", "ROW", "COLUMN", "ROWS",
    "COLUMNS", "AREAS", "SHEET", "SHEETS", "VLOOKUP", "HLOOKUP", "LOOKUP", "MATCH", "XLOOKUP", "XMATCH", "INDEX",
    "OFFSET", "INDIRECT", "ADDRESS", "TRANSPOSE", "FILTER", "SORT", "SORTBY", "UNIQUE", "TAKE", "DROP", "CHOOSEROWS",
    "CHOOSECOLS", "VSTACK", "HSTACK", "TOCOL", "TOROW", "WRAPROWS", "WRAPCOLS", "EXPAND", "DATE", "TIME", "YEAR",
    "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "WEEKDAY", "WEEKNUM", "ISOWEEKNUM", "EDATE", "EOMONTH", "DATEVALUE",
    "TIMEVALUE", "DAYS", "DAYS360", "YEARFRAC", "DATEDIF", "NETWORKDAYS", "NETWORKDAYS.INTL", "WORKDAY", "WORKDAY.INTL",
    "NOW", "TODAY", "PV", "FV", "PMT", "NPER", "RATE", "IPMT", "PPMT", "CUMIPMT", "CUMPRINC", "ISPMT", "RRI",
    "PDURATION", "NOMINAL", "EFFECT", "SLN", "SYD", "DB", "DDB", "VDB", "NPV", "IRR", "MIRR", "XNPV", "XIRR",
    "FVSCHEDULE", "DOLLARDE", "DOLLARFR", "TBILLPRICE", "TBILLYIELD", "TBILLEQ", "COUPPCD", "COUPNCD", "COUPNUM",
    "COUPDAYBS", "COUPDAYS", "COUPDAYSNC", "PRICE", "YIELD", "DURATION", "MDURATION", "DISC", "INTRATE", "RECEIVED",
    "PRICEDISC", "YIELDDISC", "PRICEMAT", "YIELDMAT", "ACCRINT", "ACCRINTM", "AMORLINC", "AMORDEGRC", "ODDFPRICE",
    "ODDFYIELD", "ODDLPRICE", "ODDLYIELD", "BIN2DEC", "BIN2OCT", "BIN2HEX", "OCT2DEC", "OCT2BIN", "OCT2HEX", "HEX2DEC",
    "HEX2BIN", "HEX2OCT", "DEC2BIN", "DEC2OCT", "DEC2HEX", "BITAND", "BITOR", "BITXOR", "BITLSHIFT", "BITRSHIFT",
    "DELTA", "GESTEP", "ERF", "ERF.PRECISE", "ERFC", "ERFC.PRECISE", "BESSELJ", "BESSELI", "BESSELY", "BESSELK",
    "COMPLEX", "IMREAL", "IMAGINARY", "IMABS", "IMARGUMENT", "IMCONJUGATE", "IMSQRT", "IMEXP", "IMLN", "IMLOG10",
    "IMLOG2", "IMSIN", "IMCOS", "IMTAN", "IMCOT", "IMSEC", "IMCSC", "IMSINH", "IMCOSH", "IMSECH", "IMCSCH", "IMPOWER",
    "IMDIV", "IMSUB", "IMSUM", "IMPRODUCT", "CONVERT", "NORM.DIST", "NORMDIST", "NORM.S.DIST", "NORMSDIST", "NORM.INV",
    "NORMINV", "NORM.S.INV", "NORMSINV", "STANDARDIZE", "PHI", "GAUSS", "LOGNORM.DIST", "LOGNORMDIST", "LOGNORM.INV",
    "LOGINV", "EXPON.DIST", "EXPONDIST", "WEIBULL.DIST", "WEIBULL", "GAMMA", "GAMMALN", "GAMMALN.PRECISE", "GAMMA.DIST",
    "GAMMADIST", "GAMMA.INV", "GAMMAINV", "BETA.DIST", "BETADIST", "BETA.INV", "BETAINV", "CHISQ.DIST", "CHISQ.DIST.RT",
    "CHIDIST", "CHISQ.INV", "CHISQ.INV.RT", "CHIINV", "CHISQ.TEST", "CHITEST", "F.DIST", "F.DIST.RT", "FDIST", "F.INV",
    "F.INV.RT", "FINV", "F.TEST", "FTEST", "T.DIST", "T.DIST.2T", "T.DIST.RT", "TDIST", "T.INV", "T.INV.2T", "TINV",
    "T.TEST", "TTEST", "BINOM.DIST", "BINOMDIST", "BINOM.DIST.RANGE", "BINOM.INV", "CRITBINOM", "NEGBINOM.DIST",
    "NEGBINOMDIST", "HYPGEOM.DIST", "HYPGEOMDIST", "POISSON.DIST", "POISSON", "CONFIDENCE.NORM", "CONFIDENCE",
    "CONFIDENCE.T", "Z.TEST", "ZTEST", "FISHER", "FISHERINV", "CORREL", "PEARSON", "RSQ", "SLOPE", "INTERCEPT", "STEYX",
    "COVARIANCE.P", "COVAR", "COVARIANCE.S", "FORECAST", "FORECAST.LINEAR", "TREND", "GROWTH", "LINEST", "LOGEST",
    "FREQUENCY", "PROB", "PERCENTRANK", "PERCENTRANK.INC", "PERCENTRANK.EXC", "TRIMMEAN", "SKEW", "SKEW.P", "KURT",
    "MODE.MULT", "DSUM", "DAVERAGE", "DCOUNT", "DCOUNTA", "DGET", "DMAX", "DMIN", "DPRODUCT", "DSTDEV", "DSTDEVP",
    "DVAR", "DVARP", "SUBTOTAL", "AGGREGATE", "MMULT", "MDETERM", "MINVERSE", "MUNIT", "SUMX2MY2", "SUMX2PY2",
    "SUMXMY2", "MULTINOMIAL", "SERIESSUM", "RANDARRAY", "PERCENTOF", "BASE", "DECIMAL", "ROMAN", "ARABIC", "REGEXTEST",
    "REGEXEXTRACT", "REGEXREPLACE", "CELL", "INFO", "ISOMITTED", "TRIMRANGE", "FORECAST.ETS", "FORECAST.ETS.CONFINT",
    "FORECAST.ETS.SEASONALITY", "FORECAST.ETS.STAT",
};

// Names are looked up once per parsed call: an open-addressed table of ids,
// twice the table's size and more, keeps probes short.
static constexpr size_t ID_SLOTS = 1024;
// Marks a free slot. It cannot clash with a real id, because the assertion below keeps COUNT at
// 512 or less.
static constexpr uint16_t NO_ID = 0xFFFF;
// At least half the slots stay free, so every probe meets a free slot and ends. The power of two
// lets a mask stand in for the remainder, both in the hash and when a probe wraps round.
static_assert(ID_SLOTS >= 2 * COUNT && (ID_SLOTS & (ID_SLOTS - 1)) == 0);

// Returns a slot number from 0 to 1023, not the full hash. Filling and searching both start from
// it, so they follow the same path for a given name.
size_t name_hash(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a
    // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed, which
    // would flip the upper bits of the hash. The multiplication wraps modulo 2^32, as FNV-1a
    // expects.
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Keeps the low ten bits: a hash of 0x12345678 gives 0x278, slot 632.
    return h & (ID_SLOTS - 1);
}

struct Index {
    // One text per id, at the position of the id. Trees that take their function names from here
    // share these buffers and need no allocation for each call.
    std::vector<ast::SharedText> names;
    std::array<uint16_t, ID_SLOTS> ids;

    Index() {
        names.reserve(COUNT);
        ids.fill(NO_ID);
        // Ids go in from the lowest up, which keeps each text at the position of its id. Were a
        // name listed twice, the lower id would sit earlier on the probe path and be the one
        // found.
        for (uint16_t i = 0; i < COUNT; ++i) {
            names.emplace_back(NAMES[i]);
            // A taken slot sends the name on to the next one, from slot 1023 back to 0. If two
            // names both hash to 1023, the second lands in slot 0 when that is free.
            size_t k = name_hash(NAMES[i]);
            while (ids[k] != NO_ID) k = (k + 1) & (ID_SLOTS - 1);
            ids[k] = i;
        }
    }

    // Follows the path the constructor took and stops at the first free slot. That is enough to
    // prove a name absent, since no id is ever removed. Each id met on the way needs the name
    // comparison, because different names can share a path.
    std::optional<uint16_t> find(std::string_view name) const {
        for (size_t k = name_hash(name); ids[k] != NO_ID; k = (k + 1) & (ID_SLOTS - 1))
            if (NAMES[ids[k]] == name) return ids[k];
        return std::nullopt;
    }
};

// Being a local static, the table is ready even for a caller that runs during the start-up of
// another source file.
const Index& index() {
    static const Index i;  // built once; concurrent first callers wait
    return i;
}

}  // namespace

// An id outside the table gives an empty view, not an error. The other views point at string
// literals and stay valid for the whole run.
std::string_view name(uint16_t id) { return id < COUNT ? NAMES[id] : std::string_view(); }

// Gives no id for a name that is not built in, and none for "sum" in lower case either.
std::optional<uint16_t> id_of(std::string_view name) { return index().find(name); }

// Unlike name, this throws std::out_of_range for an id outside the table. The reference points
// into the static index, so callers may keep it without copying the text.
const ast::SharedText& shared_name(uint16_t id) { return index().names.at(id); }

}  // namespace tavrinel_calc::function_ids
