// A TCP server on 127.0.0.1 with an ephemeral port, on its own thread, for the network clients' tests.
#pragma once

#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace Korvane::Testing {

class LoopbackServer {
public:
    enum class Mode {
        Speak,        // writes the reply as soon as it accepts, then closes (Daytime)
        Answer,       // reads a request up to the blank line, writes the reply, then closes (HTTP)
        NeverAnswer,  // accepts and keeps the connection open without a byte
    };

    LoopbackServer(Mode mode, std::string reply = {})
        : _mode(mode),
          _reply(std::move(reply)),
          _acceptor(_context, {asio::ip::make_address("127.0.0.1"), 0}) {
        Accept();
        _thread = std::thread([this] { _context.run(); });
    }
    ~LoopbackServer() {
        _context.stop();
        _thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t Port() const { return _acceptor.local_endpoint().port(); }
    int Accepted() const { return _accepted.load(); }
    // Connections the client closed while this server still held them open.
    int ClosedByClient() const { return _closedByClient.load(); }

    // A port nobody listens on: bound, read, released.
    static std::uint16_t RefusedPort() {
        asio::io_context context;
        asio::ip::tcp::acceptor acceptor(context, {asio::ip::make_address("127.0.0.1"), 0});
        return acceptor.local_endpoint().port();
    }

private:
    using Socket = asio::ip::tcp::socket;

    void Accept() {
        _acceptor.async_accept([this](const std::error_code& ec, Socket accepted) {
            if (ec) return;
            ++_accepted;
            Serve(std::make_shared<Socket>(std::move(accepted)));
            Accept();
        });
    }

    void Serve(const std::shared_ptr<Socket>& socket) {
        switch (_mode) {
            case Mode::Speak:
                Reply(socket);
                break;
            case Mode::Answer: {
                auto request = std::make_shared<asio::streambuf>();
                asio::async_read_until(*socket, *request, "\r\n\r\n",
                                       [this, socket, request](const std::error_code& ec, std::size_t) {
                                           if (!ec) Reply(socket);
                                       });
                break;
            }
            case Mode::NeverAnswer: {
                auto sink = std::make_shared<std::array<char, 512>>();
                Drain(socket, sink);
                break;
            }
        }
    }

    void Drain(const std::shared_ptr<Socket>& socket, const std::shared_ptr<std::array<char, 512>>& sink) {
        socket->async_read_some(asio::buffer(*sink),
                                [this, socket, sink](const std::error_code& ec, std::size_t) {
                                    if (ec) {
                                        ++_closedByClient;
                                        return;
                                    }
                                    Drain(socket, sink);
                                });
    }

    void Reply(const std::shared_ptr<Socket>& socket) {
        asio::async_write(*socket, asio::buffer(_reply), [socket](const std::error_code&, std::size_t) {
            std::error_code ignored;
            socket->shutdown(Socket::shutdown_send, ignored);
            socket->close(ignored);
        });
    }

    Mode _mode;
    std::string _reply;
    asio::io_context _context;
    asio::ip::tcp::acceptor _acceptor;
    std::atomic<int> _accepted{0};
    std::atomic<int> _closedByClient{0};
    std::thread _thread;
};

}  // namespace Korvane::Testing
