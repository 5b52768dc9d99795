#!/usr/bin/python3
"""Writes the reproducers of the service fuzz targets, one folder per target under OUT.

Inputs up to 4 KiB are kept in tools/fuzz/corpus/<target>/ (written there once with --small); the larger ones are
made here each time the corpora are replayed (scripts/test.sh), so that no file of hundreds of kilobytes is kept.

    /usr/bin/python3 tools/fuzz/make_service_reproducers.py build/fuzz/generated          # the large ones
    /usr/bin/python3 tools/fuzz/make_service_reproducers.py --small tools/fuzz/corpus     # the small ones
"""
import argparse
import base64
import os

SMALL_LIMIT = 4096

# Calls of the answer target (first input byte).
LOGIN, LOGIN_V2, REGISTER, USER_INFO, NOTIFICATIONS, SYNC, POPULAR, DOWNLOADABLE, PRODUCT_DATA = range(9)


def answer(call, status, headers, body):
    """[call] [status high] [status low] header lines, an empty line, the body."""
    head = b"".join(name + b": " + value + b"\n" for name, value in headers)
    return bytes([call, status >> 8, status & 0xFF]) + head + b"\n" + body


def token(payload):
    middle = base64.urlsafe_b64encode(payload).rstrip(b"=")
    return b"eyJhbGciOiJIUzI1NiJ9." + middle + b".c2ln"


def reproducers():
    """(target, name, bytes) of every reproducer."""
    overlong = b"a\xc0\x80bcdefghij"
    signin = b'{"username":"player1","anon":false}'
    for call, call_name in ((LOGIN, "login"), (LOGIN_V2, "login-v2"), (REGISTER, "register")):
        for extra in (10, 1000, 100000):
            value = b"Bearer " + overlong + b"x" * extra
            yield ("MirrexAnswerFuzz", "overlong-nul-bearer-%s-%d" % (call_name, extra),
                   answer(call, 201, [(b"authorization", value)], signin))
    yield ("MirrexAnswerFuzz", "single-quote-hides-brackets",
           answer(USER_INFO, 200, [], b"['\"'," + b"[" * 60000))
    yield ("MirrexAnswerFuzz", "overlong-brackets", answer(USER_INFO, 200, [], b"\xc1\x9b" * 100000))
    yield ("MirrexAnswerFuzz", "stray-continuation-digits", answer(USER_INFO, 200, [], b"[" + b"\xb5" * 40 + b"]"))
    yield ("MirrexAnswerFuzz", "integer-wraps-to-large", answer(POPULAR, 200, [], b"[99999999999999999999]"))
    yield ("MirrexAnswerFuzz", "integer-wraps-to-one", answer(POPULAR, 200, [], b"[18446744073709551617]"))
    expiring = token(b'{"sub":"user-7","exp":10000000000000000}')
    yield ("MirrexAnswerFuzz", "expiry-overflows",
           answer(LOGIN_V2, 201, [(b"authorization", b"Bearer " + expiring)], signin))
    for stamp, stamp_name in ((b"18446744073709551615", "unsigned-max"), (b"2e40", "float-beyond"),
                              (b"-1e30", "float-below"), (b"1700000000000.75", "fraction")):
        body = b'[{"name":"favourites","items":{"tone":{"value":1,"timestamp":' + stamp + b"}}}]"
        yield ("MirrexAnswerFuzz", "sync-timestamp-" + stamp_name, answer(SYNC, 200, [], body))
    yield ("MirrexAnswerFuzz", "product-data-expire-beyond",
           answer(PRODUCT_DATA, 200, [],
                  b'{"namespace":"assistant","value":{},"last_modified":1e300,"expire_in_seconds":1e20}'))
    yield ("MirrexAnswerFuzz", "header-name-not-text",
           answer(LOGIN, 201, [(b"x-\xff", b"1"), (b"authorization", b"Bearer " + expiring)], signin))

    # Sound answers of each call, so that the fuzzer starts from what the service really says.
    good_token = token(b'{"sub":"user-7","exp":1900000000}')
    yield ("MirrexAnswerFuzz", "sound-login-v2",
           answer(LOGIN_V2, 201, [(b"Authorization", b"Bearer " + good_token)], signin))
    yield ("MirrexAnswerFuzz", "sound-user-info",
           answer(USER_INFO, 200, [(b"content-type", b"application/json")],
                  b'{"name":"player1","user_type":"artist","user_checkmark":1,"num_followers":12,'
                  b'"num_followees":3,"image":"","bio":"b\u00fc","image_url":"","is_following":true}'))
    yield ("MirrexAnswerFuzz", "sound-notifications",
           answer(NOTIFICATIONS, 200, [],
                  b'[{"id":"n1","notification_type":"downloadable_pack","version":2,"entity_metadata":{"a":[1,2.5]},'
                  b'"filename_in_bucket":"p.zip","seen":false}]'))
    yield ("MirrexAnswerFuzz", "sound-sync",
           answer(SYNC, 200, [], b'[{"name":"favourites","items":{"tone":{"timestamp":1700000000000,"value":{"x":1}}}}]'))
    yield ("MirrexAnswerFuzz", "sound-product-data",
           answer(PRODUCT_DATA, 200, [],
                  b'{"namespace":"assistant","value":{"k":"v"},"last_modified":1700000000000,"expire_in_seconds":true}'))
    yield ("MirrexAnswerFuzz", "refusal-detail", answer(REGISTER, 409, [], b'{"detail":"User name taken"}'))
    yield ("MirrexTokenFuzz", "sound-token", b"\x00" + good_token)
    yield ("MirrexTokenFuzz", "sound-payload", b"\x01" + b'{"sub":"user-7","exp":1900000000,"iat":1}')
    yield ("ConfigNamespaceFuzz", "sound-merge",
           b'{"a":{"timestamp":5,"value":1},"b":{"timestamp":7,"value":[true,null]}}\n'
           b'{"a":{"timestamp":6,"value":"new"},"c":{"timestamp":-1,"value":{}}}')

    yield ("MirrexTokenFuzz", "expiry-overflows", b"\x01" + b'{"sub":"user-7","exp":10000000000000000}')
    yield ("MirrexTokenFuzz", "expiry-unsigned-max", b"\x01" + b'{"sub":"user-7","exp":18446744073709551615}')
    yield ("MirrexTokenFuzz", "expiry-fraction", b"\x01" + b'{"sub":"user-7","exp":1.7e9}')
    yield ("MirrexTokenFuzz", "overlong-nul-token", b"\x00" + overlong + b"." + overlong + b".x" * 50)
    yield ("MirrexTokenFuzz", "payload-overlong-brackets", b"\x01" + b"\xc1\x9b" * 3000)
    yield ("MirrexTokenFuzz", "payload-single-quote-nesting", b"\x01" + b"['\"'," + b"[" * 60000)

    items = b'{"tone":{"value":1,"timestamp":%s}}'
    for stamp, stamp_name in ((b"18446744073709551615", "unsigned-max"), (b"2e40", "float-beyond"),
                              (b"-9.3e18", "float-below"), (b"1700000000000.75", "fraction")):
        yield ("ConfigNamespaceFuzz", "timestamp-" + stamp_name,
               items % stamp + b"\n" + items % b"1700000000000")
    yield ("ConfigNamespaceFuzz", "value-nested-beyond-limit",
           b'{"tone":{"value":' + b"[" * 100000 + b"]" * 100000 + b',"timestamp":1}}\n{}')

    good = token(b'{"sub":"user-7","exp":1900000000}')
    yield ("StoredLoginFuzz", "line", b"\x02" + good + b"|player@example.com|1.0.4|player1|false")
    yield ("StoredLoginFuzz", "line-overlong-nul", b"\x02" + overlong + b"x" * 1000 + b"|player@example.com|1.0.4")
    yield ("StoredLoginFuzz", "line-expiry-overflows",
           b"\x02" + expiring + b"|player@example.com|1.0.4|player1|true")
    yield ("StoredLoginFuzz", "key-file", b"\x00" + b"0123456789abcdef" * 4 + b"\n")
    yield ("StoredLoginFuzz", "key-file-short", b"\x00" + b"0123456789abcdef" * 3 + b"\r\n")

    yield ("MirrexAddressFuzz", "name-beginning-with-loopback-digits", b"http://127.evil.invalid/v1/login")
    yield ("MirrexAddressFuzz", "loopback-address", b"http://127.0.0.1:8443/v1/login")
    yield ("MirrexAddressFuzz", "loopback-name-suffix", b"http://127.0.0.1.evil.invalid/v1/login")
    yield ("MirrexAddressFuzz", "https-anywhere", b"https://service.invalid/v1/login")

    # The version service's answers: the body alone.
    yield ("VersionAnswerFuzz", "nested-to-the-answer-limit", b"[" * 65000)
    yield ("VersionAnswerFuzz", "digit-not-utf8", b'{"version":"\xb5.0"}')
    yield ("VersionAnswerFuzz", "integer-beyond-64-bits", b'{"version":99999999999999999999}')
    yield ("VersionAnswerFuzz", "number", b'{"version":1.05e1}')
    yield ("VersionAnswerFuzz", "escaped-digits", b'{"version":"\\u0031.0.\\u0035"}')
    yield ("VersionAnswerFuzz", "slash", b'{"version":"1.0.5/../x"}')
    yield ("VersionAnswerFuzz", "sound", b'{"version":"1.0.5"}')
    yield ("VersionAnswerFuzz", "sound-with-members", b'{"released":[2026,12],"version":"1.0.5","notes":"b\xc3\xbc"}')
    yield ("VersionAnswerFuzz", "no-version", b'{"v":1}')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", help="folder that receives one folder per target")
    parser.add_argument("--small", action="store_true", help="write the inputs up to 4 KiB instead of the larger")
    arguments = parser.parse_args()
    for target, name, data in reproducers():
        if (len(data) <= SMALL_LIMIT) != arguments.small:
            continue
        folder = os.path.join(arguments.out, target)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
