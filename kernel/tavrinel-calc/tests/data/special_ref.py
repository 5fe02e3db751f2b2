# Reference values of the special functions at 50 digits (mpmath).
# Input lines: "name arg ..."; output one value per line ("nan" when undefined).
import sys
import mpmath as mp

mp.mp.dps = 50


def norm_inv(p):
    return mp.sqrt(2) * mp.erfinv(2 * p - 1)


FUNCS = {
    "erfc": lambda x: mp.erfc(x),
    "gamma": lambda x: mp.gamma(x),
    "ln_gamma": lambda x: mp.log(abs(mp.gamma(x))),
    "gamma_p": lambda a, x: mp.gammainc(a, 0, x, regularized=True),
    "gamma_q": lambda a, x: mp.gammainc(a, x, mp.inf, regularized=True),
    "beta_i": lambda x, a, b: mp.betainc(a, b, 0, x, regularized=True),
    "norm_inv": norm_inv,
    "bessel_i": lambda x, n: mp.besseli(int(n), x),
    "bessel_j": lambda x, n: mp.besselj(int(n), x),
    "bessel_k": lambda x, n: mp.besselk(int(n), x),
    "bessel_y": lambda x, n: mp.bessely(int(n), x),
}

out = []
for line in sys.stdin.read().splitlines():
    name, *args = line.split()
    try:
        # The arguments as the doubles the test passed, not as decimals.
        v = FUNCS[name](*[mp.mpf(float(a)) for a in args])
        out.append(repr(float(v)))
    except (ValueError, ZeroDivisionError):
        out.append("nan")
print("\n".join(out))
