# Answers from scipy/numpy/statsmodels for the regression, shape, Bessel and
# smoothing checks. One request per input line, "kind|arg|arg…" (lists as
# "1;2;3"); one answer line of space-separated numbers each.
import sys
import warnings

import numpy as np
from scipy import special, stats

warnings.simplefilter("ignore")


def nums(s):
    return np.array([float(v) for v in s.split(";")])


def lstsq(y, xs, k, const, log):
    y = np.log(y) if log else y
    x = xs.reshape(len(y), k)
    a = np.hstack([x, np.ones((len(y), 1))]) if const else x
    coef = np.linalg.lstsq(a, y, rcond=None)[0]
    resid = y - a @ coef
    ssr = float(resid @ resid)
    df = len(y) - a.shape[1]
    se = np.sqrt(np.diag(np.linalg.inv(a.T @ a)) * ssr / df)
    sst = float(((y - y.mean()) ** 2).sum()) if const else float(y @ y)
    return list(coef) + list(se) + [1 - ssr / sst, np.sqrt(ssr / df), (sst - ssr) / (a.shape[1] - (1 if const else 0)) / (ssr / df), ssr]


def holt_winters(m, alpha, beta, gamma, y):
    from statsmodels.tsa.holtwinters import ExponentialSmoothing
    s = m if m > 1 and len(y) >= 2 * m else 1
    if s > 1:
        level = y[:s].mean()
        trend = (y[s:2 * s].mean() - level) / s
        season = y[:s] - level
        level += (s - 1) * trend
        model = ExponentialSmoothing(y[s:], trend="add", seasonal="add", seasonal_periods=s,
                                     initialization_method="known", initial_level=level,
                                     initial_trend=trend, initial_seasonal=season)
        r = model.fit(smoothing_level=alpha, smoothing_trend=beta, smoothing_seasonal=(1 - alpha) * gamma,
                      optimized=False)
    else:
        model = ExponentialSmoothing(y[1:], trend="add", initialization_method="known",
                                     initial_level=y[0], initial_trend=y[1] - y[0])
        r = model.fit(smoothing_level=alpha, smoothing_trend=beta, optimized=False)
    return list(r.fittedvalues) + [r.level[-1], r.trend[-1]]


out = []
for line in sys.stdin.read().splitlines():
    kind, *a = line.split("|")
    try:
        if kind == "besselj":
            v = [special.jv(float(a[1]), float(a[0]))]
        elif kind == "besseli":
            v = [special.iv(float(a[1]), float(a[0]))]
        elif kind == "besselk":
            v = [special.kv(float(a[1]), float(a[0]))]
        elif kind == "bessely":
            v = [special.yv(float(a[1]), float(a[0]))]
        elif kind == "erf":
            v = [special.erf(float(a[0]))]
        elif kind == "erfc":
            v = [special.erfc(float(a[0]))]
        elif kind == "skew":
            v = [stats.skew(nums(a[0]), bias=False)]
        elif kind == "skewp":
            v = [stats.skew(nums(a[0]), bias=True)]
        elif kind == "kurt":
            v = [stats.kurtosis(nums(a[0]), bias=False)]
        elif kind == "lstsq":
            v = lstsq(nums(a[0]), nums(a[1]), int(a[2]), a[3] == "1", a[4] == "1")
        elif kind == "ets":
            v = holt_winters(int(a[0]), float(a[1]), float(a[2]), float(a[3]), nums(a[4]))
        else:
            v = []
    except Exception:
        v = []
    out.append(" ".join(repr(float(x)) for x in v))
print("\n".join(out))
