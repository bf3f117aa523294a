"""Handler of the test SMTP server.

Refuses recipients whose address begins with "reject" with 550 and stores
every accepted message as a JSON file in the directory named by KOX_SMTP_OUT:
the envelope, the content as received (after dot-unstuffing) and the login
the session made, if any, and the "Date" and "Message-ID" headers as
Python's mail parser reads them. Each file is
written under a temporary name and renamed, so a reader never sees half a
message.
"""

import email.policy
import email.utils
from datetime import timezone
import json
import os


def read_headers(content):
    """The Date and Message-ID values as sent, the date as a UTC ISO time
    ("" when it does not parse) and the defects the parser finds in the
    Message-ID."""
    message = email.message_from_bytes(content, policy=email.policy.compat32)
    dates = message.get_all("Date") or []
    ids = message.get_all("Message-ID") or []
    parsed = ""
    if dates:
        try:
            when = email.utils.parsedate_to_datetime(dates[0])
            if when.tzinfo is not None:
                parsed = when.astimezone(timezone.utc).isoformat()
        except (TypeError, ValueError):
            pass
    defects = []
    if ids:
        header = email.policy.default.header_factory("Message-ID", ids[0])
        defects = [str(d) for d in header.defects]
    return {"Date": dates, "Message-ID": ids, "date_utc": parsed, "message_id_defects": defects}


class Handler:
    def __init__(self):
        self.out = os.environ["KOX_SMTP_OUT"]
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("reject"):
            return "550 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        record = {
            "helo": session.host_name,
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "content": envelope.original_content.decode("latin-1"),
            "headers": read_headers(envelope.original_content),
            "login": (session.auth_data.login.decode("latin-1")
                      if getattr(session.auth_data, "login", None) else ""),
        }
        name = os.path.join(self.out, "msg-%d.json" % self.count)
        with open(name + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(name + ".tmp", name)
        return "250 Message accepted"
