#include "platform/CurlError.h"

#include "platform/CurlLibrary.h"

namespace plivok {

namespace {

using Code = HttpError::Code;

bool brokenMidway(QByteArrayView detail)
{
    // OpenSSL reports a connection that the network dropped during the handshake as a handshake failure.
    return detail.contains("SSL_ERROR_SYSCALL") || detail.contains("reset by peer") || detail.contains("unexpected eof")
           || detail.contains("Broken pipe");
}

} // namespace

HttpError curlError(CURLcode code, const char* detail)
{
    const auto text = QString::fromUtf8(detail && *detail ? detail : CurlLibrary::get().easy_strerror(code));
    const int number = int(code);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: // refused, no route, network unreachable
        return HttpError(Code::offline, text, number);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError(Code::timedOut, text, number);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_SEND_FAIL_REWIND: // a reused connection died and the body could not be sent again
        return HttpError(Code::connectionLost, text, number);
    case CURLE_SSL_CONNECT_ERROR:
        return HttpError(brokenMidway(text.toUtf8()) ? Code::connectionLost : Code::tls, text, number);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpError(Code::tls, text, number);
    case CURLE_FILESIZE_EXCEEDED:
        return HttpError(Code::tooLarge, text, number);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return HttpError(Code::badRequest, text, number);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_RANGE_ERROR:
        return HttpError(Code::badResponse, text, number);
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
        return HttpError(Code::file, text, number);
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError(Code::cancelled, text, number);
    default:
        return HttpError(Code::other, text, number);
    }
}

} // namespace plivok
