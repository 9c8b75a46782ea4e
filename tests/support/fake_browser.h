// FakeBrowser: the system browser of a sign-in, for tests. Opening an
// address loads it as a browser would, following redirects, so a sign-in
// page that answers at once with a redirect to the app's loopback address
// completes the flow. `answer` can replace the load by an address the
// browser goes to instead (a cancelled or forged answer).
#pragma once

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <functional>
#include <vector>

#include "platform/external_links.h"

namespace vellumo::testing {

class FakeBrowser final : public ExternalLinks {
 public:
  bool open(const QUrl& url) override {
    opened.push_back(url);
    if (!accepts) return false;
    const QUrl target = answer ? answer(url) : url;
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = http_.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
  }

  std::vector<QUrl> opened;
  bool accepts = true;
  // Given the sign-in page's address, the address to load instead.
  std::function<QUrl(const QUrl&)> answer;

 private:
  QNetworkAccessManager http_;
};

}  // namespace vellumo::testing
