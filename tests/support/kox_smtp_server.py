"""A test SMTP server with the options the plain command line lacks.

    kox_smtp_server.py PORT MODE [CERT KEY]

MODE is "plain", "starttls" (STARTTLS offered and required before mail) or
"tls" (TLS from the first byte). The environment names the rest:
KOX_SMTP_OUT the directory for stored messages (see kox_smtp_handler),
KOX_SMTP_LOGIN "user:password" to require that login (only over TLS, unless
KOX_SMTP_AUTH_PLAIN_TEXT is set, when AUTH is offered in the clear too),
KOX_SMTP_MECHANISMS the login mechanisms to offer (default PLAIN LOGIN),
KOX_SMTP_HOST the address to listen on (default 127.0.0.1; "::1" for IPv6).
Every command line the server reads is appended to commands.log in the
output directory (aiosmtpd masks the argument of AUTH there); "ready" is
written there once the server listens.
"""

import asyncio
import logging
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

from kox_smtp_handler import Handler


class CommandLog(logging.Handler):
    def __init__(self, path):
        super().__init__()
        self.path = path

    def emit(self, record):
        # aiosmtpd logs each line it reads as "%r >> %r" (peer, line).
        if record.msg != "%r >> %r" or len(record.args) != 2:
            return
        line = record.args[1]
        if isinstance(line, bytes):
            line = line.decode("latin-1")
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(line + "\n")


def main():
    port, mode = int(sys.argv[1]), sys.argv[2]
    out = os.environ["KOX_SMTP_OUT"]
    logger = logging.getLogger("mail.log")
    logger.setLevel(logging.INFO)
    logger.addHandler(CommandLog(os.path.join(out, "commands.log")))
    logger.propagate = False

    context = None
    if mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[3], sys.argv[4])

    login = os.environ.get("KOX_SMTP_LOGIN")
    kwargs = {}
    if login:
        user, _, password = login.partition(":")

        def authenticator(server, session, envelope, mechanism, data):
            ok = isinstance(data, LoginPassword) and data.login == user.encode() \
                and data.password == password.encode()
            return AuthResult(success=ok, handled=False, auth_data=data)

        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
        # aiosmtpd counts only STARTTLS as TLS: on a connection that is TLS
        # from the first byte it would never offer the login.
        kwargs["auth_require_tls"] = mode != "tls" and not os.environ.get("KOX_SMTP_AUTH_PLAIN_TEXT")
        offered = os.environ.get("KOX_SMTP_MECHANISMS", "PLAIN LOGIN").split()
        kwargs["auth_exclude_mechanism"] = [m for m in ("PLAIN", "LOGIN") if m not in offered]
    if mode == "starttls":
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True

    handler = Handler()
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(handler, hostname="mail.test", loop=loop, **kwargs)

    server = loop.run_until_complete(loop.create_server(
        factory, host=os.environ.get("KOX_SMTP_HOST", "127.0.0.1"), port=port, ssl=context if mode == "tls" else None))
    with open(os.path.join(out, "ready"), "w"):
        pass
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
