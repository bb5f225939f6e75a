// Plain asio on loopback, the anchor of the pool benchmarks: an echo or counting server and a
// blocking client.
#pragma once

#include "PoolBenchPeers.h"

#include <asio.hpp>

#include <cstdint>
#include <thread>
#include <vector>

// The socket buffer sizes the pool uses, for a baseline with the same TCP window.
inline constexpr int kPoolSocketBuffer = 4096;

template <typename Socket> void SetPoolBuffers(Socket& socket)
{
    socket.set_option(asio::socket_base::send_buffer_size(kPoolSocketBuffer));
    socket.set_option(asio::socket_base::receive_buffer_size(kPoolSocketBuffer));
}

// A plain asio server on its own thread: echoes or counts, one connection. smallBuffers gives
// it the pool's socket buffer sizes; cpu, when not negative, keeps its thread on that processor.
class AsioServer {
public:
    explicit AsioServer(bool echo, bool smallBuffers = false, int cpu = -1)
        : m_echo(echo), m_acceptor(m_context), m_socket(m_context)
    {
        m_acceptor.open(asio::ip::tcp::v4());
        if (smallBuffers)
            SetPoolBuffers(m_acceptor);
        m_acceptor.bind(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        m_acceptor.listen();
        m_acceptor.async_accept(m_socket, [this](const asio::error_code& error) {
            if (!error) {
                m_socket.set_option(asio::ip::tcp::no_delay(true));
                Read();
            }
        });
        m_thread = std::thread([this, cpu] {
            PinCallingThread(cpu);
            m_context.run();
        });
    }
    ~AsioServer()
    {
        m_context.stop();
        m_thread.join();
    }
    uint16_t Port() const { return m_acceptor.local_endpoint().port(); }

    Counter received;

private:
    void Read()
    {
        m_socket.async_read_some(asio::buffer(m_buffer), [this](const asio::error_code& error, size_t bytes) {
            if (error)
                return;
            if (!m_echo) {
                received.Add(bytes);
                Read();
                return;
            }
            asio::async_write(m_socket, asio::buffer(m_buffer, bytes), [this](const asio::error_code& e, size_t) {
                if (!e)
                    Read();
            });
        });
    }

    const bool m_echo;
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::socket m_socket;
    uint8_t m_buffer[65536];
    std::thread m_thread;
};

// A plain blocking asio client that sends messages of one size.
struct AsioClient {
    AsioClient(uint16_t port, size_t messageSize, bool smallBuffers = false)
        : socket(context), message(messageSize), reply(messageSize)
    {
        socket.open(asio::ip::tcp::v4());
        if (smallBuffers)
            SetPoolBuffers(socket);
        socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
        socket.set_option(asio::ip::tcp::no_delay(true));
    }
    // One message out and its echo back.
    void RoundTrip()
    {
        asio::write(socket, asio::buffer(message));
        asio::read(socket, asio::buffer(reply));
    }

    asio::io_context context;
    asio::ip::tcp::socket socket;
    std::vector<uint8_t> message;
    std::vector<uint8_t> reply;
};
