# Reference values of the worksheet probability functions (scipy.stats and
# mpmath). Input lines: "NAME|arg|arg…", an array argument as "1;2;3",
# logicals as TRUE/FALSE. Output one value per line ("nan" when undefined).
import math
import sys

import mpmath as mp
import numpy as np
from scipy import stats

mp.mp.dps = 50


def arg(a):
    if a in ("TRUE", "FALSE"):
        return a == "TRUE"
    if ";" in a or a.startswith("["):
        return np.array([float(v) for v in a.strip("[]").split(";")])
    return float(a)


def cd(dist, x, c):
    return dist.cdf(x) if c else dist.pdf(x)


def cm(dist, k, c):
    return dist.cdf(k) if c else dist.pmf(k)


def t_test(a, b, tails, kind):
    if kind == 1:
        p = stats.ttest_rel(a, b).pvalue
    else:
        p = stats.ttest_ind(a, b, equal_var=kind == 2).pvalue
    return p if tails == 2 else p / 2


def f_test(a, b):
    c = stats.f.cdf(a.var(ddof=1) / b.var(ddof=1), len(a) - 1, len(b) - 1)
    return 2 * min(c, 1 - c)


def chisq_test(a, b, rows):
    cols = len(a) // rows
    df = len(a) - 1 if rows == 1 or cols == 1 else (rows - 1) * (cols - 1)
    return stats.chi2.sf(float(((a - b) ** 2 / b).sum()), df)


def z_test(a, x, sigma=None):
    s = a.std(ddof=1) if sigma is None else sigma
    return stats.norm.sf((a.mean() - x) / (s / math.sqrt(len(a))))


def root(cdf, p, guess):
    """The inverse of an increasing cdf at 50 digits, from scipy's guess:
    scipy's own quantiles are accurate to only about 1e-9 in places."""
    p, g = mp.mpf(p), mp.mpf(guess)
    w = abs(g) * mp.mpf("1e-6") + mp.mpf("1e-12")
    return mp.findroot(lambda x: cdf(x) - p, (g - w, g + w), solver="illinois", tol=mp.mpf(10) ** -40)


def t_cdf(x, n):
    b = mp.betainc(mp.mpf(n) / 2, mp.mpf(1) / 2, 0, n / (x * x + n), regularized=True)
    return 1 - b / 2 if x > 0 else b / 2


def chi_cdf(x, k):
    return mp.gammainc(mp.mpf(k) / 2, 0, x / 2, regularized=True)


def f_cdf(x, a, b):
    return mp.betainc(mp.mpf(a) / 2, mp.mpf(b) / 2, 0, a * x / (a * x + b), regularized=True)


T = math.trunc
F = {
    "NORM.DIST": lambda x, m, s, c: cd(stats.norm(m, s), x, c),
    "NORM.S.DIST": lambda z, c: cd(stats.norm(), z, c),
    "STANDARDIZE": lambda x, m, s: (x - m) / s,
    "PHI": lambda x: stats.norm.pdf(x),
    "GAUSS": lambda z: float(mp.ncdf(z) - mp.mpf(1) / 2),
    "LOGNORM.DIST": lambda x, m, s, c: cd(stats.lognorm(s, scale=math.exp(m)), x, c),
    "LOGNORMDIST": lambda x, m, s: stats.lognorm(s, scale=math.exp(m)).cdf(x),
    "EXPON.DIST": lambda x, l, c: cd(stats.expon(scale=1 / l), x, c),
    "WEIBULL.DIST": lambda x, a, b, c: cd(stats.weibull_min(a, scale=b), x, c),
    "GAMMA": lambda x: float(mp.gamma(x)),
    "GAMMALN": lambda x: float(mp.loggamma(x)),
    "GAMMA.DIST": lambda x, a, b, c: cd(stats.gamma(a, scale=b), x, c),
    "BETA.DIST": lambda x, a, b, c, lo=0, hi=1: cd(stats.beta(a, b, loc=lo, scale=hi - lo), x, c),
    "CHISQ.DIST": lambda x, k, c: cd(stats.chi2(T(k)), x, c),
    "CHISQ.DIST.RT": lambda x, k: stats.chi2.sf(x, T(k)),
    "F.DIST": lambda x, a, b, c: cd(stats.f(T(a), T(b)), x, c),
    "F.DIST.RT": lambda x, a, b: stats.f.sf(x, T(a), T(b)),
    "T.DIST": lambda x, n, c: cd(stats.t(T(n)), x, c),
    "T.DIST.2T": lambda x, n: 2 * stats.t.sf(x, T(n)),
    "T.DIST.RT": lambda x, n: stats.t.sf(x, T(n)),
    "FISHER": lambda x: math.atanh(x),
    "FISHERINV": lambda y: math.tanh(y),
    "BINOM.DIST": lambda k, n, p, c: cm(stats.binom(T(n), p), T(k), c),
    "BINOM.DIST.RANGE": lambda n, p, a, b: math.fsum(stats.binom.pmf(np.arange(T(a), T(b) + 1), T(n), p)),
    "BINOM.INV": lambda n, p, a: stats.binom.ppf(a, T(n), p),
    "NEGBINOM.DIST": lambda f, s, p, c: cm(stats.nbinom(T(s), p), T(f), c),
    "HYPGEOM.DIST": lambda x, n, k, pop, c: cm(stats.hypergeom(T(pop), T(k), T(n)), T(x), c),
    "POISSON.DIST": lambda k, m, c: cm(stats.poisson(m), T(k), c),
    "NORM.INV": lambda p, m, s: stats.norm.ppf(p, m, s),
    "NORM.S.INV": lambda p: float(mp.sqrt(2) * mp.erfinv(2 * mp.mpf(p) - 1)),
    "LOGNORM.INV": lambda p, m, s: stats.lognorm(s, scale=math.exp(m)).ppf(p),
    "GAMMA.INV": lambda p, a, b: root(lambda x: mp.gammainc(a, 0, x / b, regularized=True), p, stats.gamma(a, scale=b).ppf(p)),
    "BETA.INV": lambda p, a, b, lo=0, hi=1: lo + (hi - lo) * root(lambda x: mp.betainc(a, b, 0, x, regularized=True), p, stats.beta(a, b).ppf(p)),
    "CHISQ.INV": lambda p, k: root(lambda x: chi_cdf(x, T(k)), p, stats.chi2.ppf(p, T(k))),
    "CHISQ.INV.RT": lambda p, k: root(lambda x: chi_cdf(x, T(k)), 1 - mp.mpf(p), stats.chi2.isf(p, T(k))),
    "F.INV": lambda p, a, b: root(lambda x: f_cdf(x, T(a), T(b)), p, stats.f.ppf(p, T(a), T(b))),
    "F.INV.RT": lambda p, a, b: root(lambda x: f_cdf(x, T(a), T(b)), 1 - mp.mpf(p), stats.f.isf(p, T(a), T(b))),
    "T.INV": lambda p, n: root(lambda x: t_cdf(x, T(n)), p, stats.t.ppf(p, T(n))),
    "T.INV.2T": lambda p, n: root(lambda x: t_cdf(x, T(n)), 1 - mp.mpf(p) / 2, stats.t.isf(p / 2, T(n))),
    "CONFIDENCE.NORM": lambda a, s, n: stats.norm.isf(a / 2) * s / math.sqrt(T(n)),
    "CONFIDENCE.T": lambda a, s, n: root(lambda x: t_cdf(x, T(n) - 1), 1 - mp.mpf(a) / 2, stats.t.isf(a / 2, T(n) - 1)) * s / mp.sqrt(T(n)),
    "CHISQ.TEST": chisq_test,
    "F.TEST": f_test,
    "T.TEST": t_test,
    "Z.TEST": z_test,
}

out = []
for line in sys.stdin.read().splitlines():
    name, *args = line.split("|")
    try:
        out.append(repr(float(F[name](*[arg(a) for a in args]))))
    except (ValueError, ZeroDivisionError, OverflowError, TypeError):
        out.append("nan")
print("\n".join(out))
